#pragma once

#include <qnamespace.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace fahuo {

// Object names of the list views of the window: the four over the store's tables, then the
// journal page's three.
namespace view {
inline const QString kProducts = QStringLiteral("超级列表框_发货");
inline const QString kCardKeys = QStringLiteral("超级列表框_卡密");
inline const QString kCountKeys = QStringLiteral("超级列表框_直接计数");
inline const QString kOutbox = QStringLiteral("超级列表框_发件箱");
inline const QString kJournal = QStringLiteral("超级列表框_发货记录");
inline const QString kStock = QStringLiteral("超级列表框_库存");
inline const QString kPasses = QStringLiteral("超级列表框_扫描记录");
inline const QString kUnmatched = QStringLiteral("超级列表框_没有对应产品");
}  // namespace view

// A list row the window shows in red (an order with a failed or missing step, stock below the
// threshold) answers true for this role.
inline constexpr int kMarkedRole = Qt::UserRole + 1;

// One column of a list view: its header, its width in pixels and the table column it shows.
struct ViewColumn {
    QString header;
    int width = 50;
    QString field;
};

// The four table view names in page order of their tables: products, card keys, count keys, outbox.
const QStringList& ViewNames();
// The columns of a view in display order; empty for an unknown name.
const QList<ViewColumn>& ViewColumns(const QString& viewName);

// The heading of a column for a list model's headerData: the column's header text for the
// display role of a horizontal section, nothing for other roles; nullopt for what is not one of
// the columns (the model's base class answers that). No size hint: the widths are the view's to
// set and the seller's to drag, and a hint would also fix the heading row's height.
std::optional<QVariant> ColumnHeading(const QList<ViewColumn>& columns, int section,
                                      Qt::Orientation orientation, int role);
// The table a view shows; empty for an unknown name.
QString ViewTable(const QString& viewName);

}  // namespace fahuo
