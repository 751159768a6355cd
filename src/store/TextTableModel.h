#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include "store/StoreViews.h"

namespace fahuo {

// A small list of texts that is replaced whole (the stock per product, the last passes); marked
// rows answer kMarkedRole.
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TextTableModel(QList<ViewColumn> columns, QObject* parent = nullptr);

    const QList<ViewColumn>& columns() const { return columns_; }
    void SetRows(QList<QStringList> rows, QList<bool> marked = {});
    const QList<QStringList>& rows() const { return rows_; }
    bool Marked(int row) const { return marked_.value(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QList<ViewColumn> columns_;
    QList<QStringList> rows_;
    QList<bool> marked_;
};

}  // namespace fahuo
