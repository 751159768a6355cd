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

// The row is written once per sub-order. One that failed, or whose writing was cut short (the
// program ended, the connection dropped after the statement went), is looked for on the server
// before it is written again: the server may have taken it.
bool Deliveries::RemoteRowStep(JournalEntry& entry, const ProductRecord* product) {
    if (entry.method != method::kTimedAccount && entry.method != method::kCountedOrder) {
        entry.remoteRow = {step::kNone, {}};
        return true;
    }
    const QString state = entry.remoteRow.state;
    if (state != step::kNotYet && state != step::kFailed && state != step::kPending)
        return true;
    if (!Ticked(u"选择框_网验开关")) {
        if (state == step::kNotYet)
            entry.remoteRow = {step::kOff, {}};
        return true;
    }
    const bool counted = entry.method == method::kCountedOrder;
    std::optional<ProductRecord> stored;
    if (!product && !counted && (stored = StoredProduct(entry.productTitle)))
        product = &*stored;
    bool owned = true;
    StepOutcome outcome;
    {
        RemoteDb remote(p_.controls, p_.clock, kDeliveryConnection);
        if (!counted && !product) {
            // The account row carries the product's prices: without the product it cannot be
            // written as it should.
            outcome = {step::kFailed,
                       QStringLiteral("产品“%1”已经不在产品表里").arg(entry.productTitle)};
        } else if (!remote.OpenRemoteDb()) {
            outcome = {step::kFailed, QStringLiteral("连接数据库失败：") + remote.LastError()};
            // Told at the delivery; the retries that follow are in the journal.
            if (counted && state == step::kNotYet)
                p_.dialogs.ShowMessage(QStringLiteral(
                    "订单添加失败，数据库连接失败，可能是IP地址不对！或者服务器上防火墙端口例外，"
                    "服务器安全狗网络防火墙中加端口允许一切"));
        } else {
            const SiteRow row =
                counted ? CountedOrderRow(entry, Text(u"编辑框_数据库名1"),
                                          Text(u"编辑框_数据库订单表"))
                        : AccountRow(entry, *product, Text(u"编辑框_计时网验数据库"),
                                     Text(u"编辑框_计时网验数据表"), Text(u"编辑框_卖家旺旺"));
            std::optional<bool> there = false;
            if (state != step::kNotYet && !row.table.isEmpty())
                there = remote.HasRow(row.find, {entry.orderNumber});
            if (row.table.isEmpty()) {
                outcome = {step::kFailed, QStringLiteral("数据库名或表名为空")};
            } else if (!there) {
                outcome = {step::kFailed,
                           QStringLiteral("核对网站上是否已有这一行时出错：") + remote.LastError()};
            } else if (*there) {
                outcome = {step::kWritten, QStringLiteral("上次已写入")};
            } else {
                const StoreResult claimed =
                    p_.journal.Claim(entry, stepname::kRemoteRow, step::kPending,
                                     {step::kNotYet, step::kFailed, step::kPending});
                if (!claimed) {
                    outcome = {step::kFailed,
                               QStringLiteral("本地数据库写不进去，没有写入：") + claimed.error};
                } else if (claimed.rowsAffected == 0) {
                    owned = false;
                } else if (remote.ExecuteSql(row.insert, row.values)) {
                    // A lenient server may take the row and still change a value (a character
                    // its column cannot hold becomes "?"): its warnings go with the outcome.
                    outcome = {step::kWritten, remote.LastWarnings()};
                } else {
                    outcome = {step::kFailed, remote.LastError()};
                }
            }
        }
        remote.CloseRemoteDb();
    }
    if (!owned)
        return false;
    entry.remoteRow = outcome;
    Attempt(entry, stepname::kRemoteRow, outcome);
    FixedWait(2000);
    return true;
}

}  // namespace fahuo
