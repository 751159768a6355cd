// The two methods that grant a service on the seller's own web site through a row in its MySQL.
#include "engine/Deliveries.h"
#include "engine/DeliveryMethod.h"
#include "store/RemoteDb.h"
#include "text/TextRules.h"

namespace fahuo {

namespace {

const QString kDeliveryConnection = QStringLiteral("fahuo-remote");

// `database`.`table`, or empty when either name cannot be an identifier.
QString TableName(const QString& database, const QString& table) {
    const QString db = QuoteIdentifier(Trim(database));
    const QString t = QuoteIdentifier(Trim(table));
    return db.isEmpty() || t.isEmpty() ? QString() : db + QLatin1Char('.') + t;
}

// One row of the web site: where it goes, the statement that writes it, and the statement that
// finds a row of the same order.
struct SiteRow {
    QString table;
    QString insert;
    QVariantList values;
    QString find;
};

// 计时网验: the account row, with the days and times the order got at its first delivery.
SiteRow AccountRow(const JournalEntry& e, const ProductRecord& product, const QString& database,
                   const QString& table, const QString& sellerNick) {
    SiteRow row;
    row.table = TableName(database, table);
    row.insert = QStringLiteral("INSERT INTO ") + row.table +
                 QStringLiteral(
                     " (`id`, `bianhao`, `wangwang`, `canpin`, `danjia`, `baotian`, "
                     "`baoyue`, `shuliang`, `zongjia`, `tiansu`, `from`, `to`, "
                     "`biaoji`, `daili`) VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?)");
    row.values = {e.orderNumber,
                  e.buyerNick,
                  e.itemTitle,
                  product.tierPrice(1),
                  product.tierPrice(2),
                  product.tierPrice(3),
                  NumberToText(e.quantity),
                  NumberToText(TextToInteger(e.amount)),
                  NumberToText(e.days),
                  e.start,
                  e.end,
                  Trim(e.buyerEmail),
                  Trim(sellerNick)};
    row.find = QStringLiteral("SELECT 1 FROM ") + row.table +
               QStringLiteral(" WHERE `bianhao` = ? LIMIT 1");
    return row;
}

// 计数计时网验: the order row. The constant columns carry the same values in every row; the
// web site relies on them.
SiteRow CountedOrderRow(const JournalEntry& e, const QString& database, const QString& table) {
    SiteRow row;
    row.table = TableName(database, table);
    row.insert = QStringLiteral("INSERT INTO ") + row.table +
                 QStringLiteral(
                     " (`aid`, `orderid`, `buynum`, `givenum`, `getnum`, `type`, "
                     "`starttime`, `endtime`, `incto`, `inctime`, `num`, `total_fee`, "
                     "`price`, `buyer_nick`, `num_iid`, `status`, `storetype`) VALUES "
                     "(NULL, ?, ?, ?, '0', ?, ?, ?, NULL, '0', '1', '1', '1', ?, "
                     "'20357168924  ', 'TRADE_FINISHED', ?)");
    row.values = {e.orderNumber, e.bought, e.given,     e.kind,
                  e.start,       e.end,    e.buyerNick, QStringLiteral("国内  ")};
    row.find = QStringLiteral("SELECT 1 FROM ") + row.table +
               QStringLiteral(" WHERE `orderid` = ? LIMIT 1");
    return row;
}

}  // namespace

// The row is written once per order: an order that comes back writes nothing more once its row
// is in, and a row whose writing was cut short (the program ended in the middle) is looked for
// before it is written again.
void Deliveries::RemoteRowStep(JournalEntry& entry, const ProductRecord& product) {
    if (entry.method != method::kTimedAccount && entry.method != method::kCountedOrder) {
        entry.remoteRow = {step::kNone, {}};
        return;
    }
    if (entry.remoteRow.state == step::kWritten)
        return;
    if (!Ticked(u"选择框_网验开关")) {
        entry.remoteRow = {step::kOff, {}};
        return;
    }
    const bool counted = entry.method == method::kCountedOrder;
    const SiteRow row =
        counted ? CountedOrderRow(entry, Text(u"编辑框_数据库名1"), Text(u"编辑框_数据库订单表"))
                : AccountRow(entry, product, Text(u"编辑框_计时网验数据库"),
                             Text(u"编辑框_计时网验数据表"), Text(u"编辑框_卖家旺旺"));
    {
        RemoteDb remote(p_.controls, p_.clock, kDeliveryConnection);
        if (!remote.OpenRemoteDb()) {
            entry.remoteRow = {step::kFailed,
                               QStringLiteral("连接数据库失败：") + remote.LastError()};
            if (counted)
                p_.dialogs.ShowMessage(QStringLiteral(
                    "订单添加失败，数据库连接失败，可能是IP地址不对！或者服务器上防火墙端口例外，"
                    "服务器安全狗网络防火墙中加端口允许一切"));
        } else if (row.table.isEmpty()) {
            entry.remoteRow = {step::kFailed, QStringLiteral("数据库名或表名为空")};
        } else if (entry.remoteRow.state == step::kPending &&
                   remote.HasRow(row.find, {entry.orderNumber}).value_or(false)) {
            entry.remoteRow = {step::kWritten, QStringLiteral("上次已写入")};
        } else {
            entry.remoteRow = {step::kPending, {}};
            Record(entry);
            // A lenient server may take the row and still change a value (a character its
            // column cannot hold becomes "?"): its warnings go with the outcome.
            if (remote.ExecuteSql(row.insert, row.values))
                entry.remoteRow = {step::kWritten, remote.LastWarnings()};
            else
                entry.remoteRow = {step::kFailed, remote.LastError()};
            Record(entry);
        }
        remote.CloseRemoteDb();
    }
    p_.clock.Delay(2000);
}

}  // namespace fahuo
