#include "platform/MemoryControls.h"

#include <algorithm>

namespace fahuo {

int MemoryControls::RowCount(const QString& view) const {
    QAbstractItemModel* model = views_.value(view);
    if (!model)
        return 0;
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    return model->rowCount();
}

QString MemoryControls::Cell(const QString& view, int row, int column) const {
    QAbstractItemModel* model = views_.value(view);
    if (!model)
        return {};
    return model->index(row, column).data(Qt::DisplayRole).toString();
}

int MemoryControls::SelectedRow(const QString& view) const {
    const int row = selected_.value(view, -1);
    return row < RowCount(view) ? row : -1;
}

QList<int> MemoryControls::SelectedRows(const QString& view) const {
    if (!several_.contains(view))
        return Controls::SelectedRows(view);
    QList<int> rows;
    const int count = RowCount(view);
    for (int row : several_.value(view)) {
        if (row >= 0 && row < count && !rows.contains(row))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace fahuo
