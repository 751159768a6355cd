#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>

#include "platform/Controls.h"

namespace fahuo {

// Controls held in memory: texts, ticks, enabled states, combo lists; list views are models
// registered under the view's name with a selected row. The command line runs the engine over
// these, and the tests stand them in for the window.
class MemoryControls : public Controls {
  public:
    QString Text(const QString& name) const override { return texts_.value(name); }
    void SetText(const QString& name, const QString& text) override { texts_[name] = text; }
    bool Ticked(const QString& name) const override { return ticks_.value(name); }
    void SetTicked(const QString& name, bool ticked) override { ticks_[name] = ticked; }
    void SetEnabled(const QString& name, bool enabled) override { enabled_[name] = enabled; }
    bool Enabled(const QString& name) const override { return enabled_.value(name, true); }
    QStringList Items(const QString& name) const override { return items_.value(name); }
    void SetItems(const QString& name, const QStringList& items) override { items_[name] = items; }

    int RowCount(const QString& view) const override;
    QString Cell(const QString& view, int row, int column) const override;
    int SelectedRow(const QString& view) const override;
    QList<int> SelectedRows(const QString& view) const override;

    void SetView(const QString& view, QAbstractItemModel* model) { views_[view] = model; }
    void Select(const QString& view, int row) {
        selected_[view] = row;
        several_.remove(view);
    }
    // Several rows, as with Ctrl held; the last one is the row clicked last.
    void SelectRows(const QString& view, const QList<int>& rows) {
        selected_[view] = rows.isEmpty() ? -1 : rows.last();
        several_[view] = rows;
    }

  private:
    QHash<QString, QString> texts_;
    QHash<QString, bool> ticks_;
    QHash<QString, bool> enabled_;
    QHash<QString, QStringList> items_;
    QHash<QString, QPointer<QAbstractItemModel>> views_;
    QHash<QString, int> selected_;
    QHash<QString, QList<int>> several_;
};

}  // namespace fahuo
