#include "taobao/TopTrades.h"

#include <QJsonArray>
#include <QSet>

#include "taobao/TopGateway.h"
#include "taobao/TopJson.h"

namespace fahuo {
namespace {

const QString kTradeFields = QStringLiteral(
    "tid,tid_str,status,payment,buyer_nick,buyer_open_uid,has_buyer_message,pay_time,modified,"
    "type,orders.oid,orders.oid_str,orders.title,orders.price,orders.num,orders.payment,"
    "orders.status,orders.refund_status");
constexpr int kPageSize = 100;  // the largest page the gateway gives
// A gateway that kept saying there is more would otherwise hold the pass forever: 1,000 pages
// are 100,000 trades awaiting shipment.
constexpr int kMostPages = 1000;

QString Text(const QJsonObject& o, const char* name) {
    return TopJsonText(o.value(QLatin1String(name)));
}

// The "_str" text when the answer has it, else the number's own digits.
QString IdText(const QJsonObject& o, const char* name, const char* nameStr) {
    const QString text = Text(o, nameStr);
    return text.isEmpty() ? Text(o, name) : text;
}

// {"orders": {"order": [...]}}: the list under a wrapper named for its items; absent when empty.
QJsonArray Listed(const QJsonObject& o, const char* wrapper, const char* item) {
    return o.value(QLatin1String(wrapper)).toObject().value(QLatin1String(item)).toArray();
}

bool BoolOf(const QJsonValue& v) {
    return v.isBool() ? v.toBool() : TopJsonText(v) == QLatin1String("true");
}

}  // namespace

TopTrade TradeFromJson(const QJsonObject& o) {
    TopTrade t;
    t.tid = IdText(o, "tid", "tid_str");
    t.status = Text(o, "status");
    t.payment = Text(o, "payment");
    t.buyerNick = Text(o, "buyer_nick");
    t.buyerOpenUid = Text(o, "buyer_open_uid");
    t.hasBuyerMessage = BoolOf(o.value(QStringLiteral("has_buyer_message")));
    t.buyerMessage = Text(o, "buyer_message");
    t.payTime = Text(o, "pay_time");
    t.modified = Text(o, "modified");
    t.type = Text(o, "type");
    for (const QJsonValue& v : Listed(o, "orders", "order")) {
        const QJsonObject s = v.toObject();
        TopSubOrder sub;
        sub.oid = IdText(s, "oid", "oid_str");
        sub.title = Text(s, "title");
        sub.price = Text(s, "price");
        sub.num = Text(s, "num");
        sub.payment = Text(s, "payment");
        sub.status = Text(s, "status");
        sub.refundStatus = Text(s, "refund_status");
        t.orders.append(sub);
    }
    return t;
}

TopTradesRead ListPaidTrades(TopGateway& gateway) {
    TopTradesRead read;
    QSet<QString> seen;
    for (int page = 1; page <= kMostPages; ++page) {
        const TopAnswer answer =
            gateway.Call(QStringLiteral("taobao.trades.sold.get"),
                         {{QStringLiteral("fields"), kTradeFields},
                          {QStringLiteral("status"), QString::fromLatin1(kWaitSellerSendGoods)},
                          {QStringLiteral("page_no"), QString::number(page)},
                          {QStringLiteral("page_size"), QString::number(kPageSize)},
                          {QStringLiteral("use_has_next"), QStringLiteral("true")}});
        if (!answer.ok()) {
            read.error = answer.error;
            return read;
        }
        ++read.pages;
        const QJsonArray trades = Listed(answer.body, "trades", "trade");
        for (const QJsonValue& v : trades) {
            TopTrade trade = TradeFromJson(v.toObject());
            if (trade.tid.isEmpty() || seen.contains(trade.tid))
                continue;
            seen.insert(trade.tid);
            read.trades.append(std::move(trade));
        }
        const QJsonValue hasNext = answer.body.value(QStringLiteral("has_next"));
        // Without has_next, a full page says there may be more.
        const bool more = hasNext.isUndefined() ? trades.size() >= kPageSize : BoolOf(hasNext);
        if (!more || trades.isEmpty())
            return read;
    }
    read.error.kind = TopFailure::BadAnswer;
    read.error.detail = QStringLiteral("读了%1页仍说还有下一页").arg(kMostPages);
    return read;
}

TopTradeRead ReadTradeFullInfo(TopGateway& gateway, const QString& tid) {
    TopTradeRead read;
    const TopAnswer answer =
        gateway.Call(QStringLiteral("taobao.trade.fullinfo.get"),
                     {{QStringLiteral("fields"), kTradeFields + QStringLiteral(",buyer_message")},
                      {QStringLiteral("tid"), tid}});
    if (!answer.ok()) {
        read.error = answer.error;
        return read;
    }
    const QJsonValue trade = answer.body.value(QStringLiteral("trade"));
    if (!trade.isObject()) {
        read.error.kind = TopFailure::BadAnswer;
        read.error.detail = QStringLiteral("回应中没有交易");
        return read;
    }
    read.trade = TradeFromJson(trade.toObject());
    return read;
}

}  // namespace fahuo
