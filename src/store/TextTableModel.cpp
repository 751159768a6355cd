#include "store/TextTableModel.h"

namespace fahuo {

TextTableModel::TextTableModel(QList<ViewColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void TextTableModel::SetRows(QList<QStringList> rows, QList<bool> marked) {
    beginResetModel();
    rows_ = std::move(rows);
    marked_ = std::move(marked);
    endResetModel();
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return rows_[index.row()].value(index.column());
    if (role == kMarkedRole)
        return marked_.value(index.row());
    return {};
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (const std::optional<QVariant> heading = ColumnHeading(columns_, section, orientation, role))
        return *heading;
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace fahuo
