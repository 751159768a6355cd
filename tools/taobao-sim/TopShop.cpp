#include "TopShop.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QVariant>
#include <algorithm>

namespace {

const QString kWaiting = QStringLiteral("WAIT_SELLER_SEND_GOODS");

// An id of a JSON document: a string of digits or a whole number; up to 19 digits, as the
// platform's order numbers, and within what the answers can write as a number.
bool IdOf(const QJsonValue& v, QString* id) {
    QString text;
    if (v.isString())
        text = v.toString();
    else if (v.toVariant().typeId() == QMetaType::LongLong)
        text = QString::number(v.toInteger());
    bool ok = false;
    text.toLongLong(&ok);
    if (!ok || text.isEmpty() || text.startsWith(QLatin1Char('-')))
        return false;
    *id = text;
    return true;
}

QString TextOf(const QJsonValue& v) {
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

// "12.5" → 1250 cents; money texts of the shop are written with two decimals.
qint64 Cents(const QString& money) {
    const QStringList parts = money.split(QLatin1Char('.'));
    qint64 cents = parts.value(0).toLongLong() * 100;
    if (parts.size() > 1)
        cents += parts[1].leftJustified(2, QLatin1Char('0')).left(2).toLongLong();
    return cents;
}

QString Money(qint64 cents) {
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString Now() {
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(8 * 3600).toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

TopShop::TopShop() {
    clock_.start();
}

bool TopShop::AddTrades(const QJsonValue& value, QString* error) {
    QJsonArray list = value.isArray() ? value.toArray() : QJsonArray{value};
    QList<SimTrade> added;
    for (const QJsonValue& v : list) {
        if (!v.isObject()) {
            *error = QStringLiteral("trades must be objects");
            return false;
        }
        const QJsonObject o = v.toObject();
        SimTrade t;
        if (o.contains("tid")) {
            if (!IdOf(o.value("tid"), &t.tid)) {
                *error =
                    QStringLiteral("tid must be digits (at most 19, up to 9223372036854775807)");
                return false;
            }
        } else {
            t.tid = QString::number(nextTid_++);
        }
        const bool addedTwice = std::any_of(added.cbegin(), added.cend(),
                                            [&](const SimTrade& a) { return a.tid == t.tid; });
        if (FindTrade(t.tid) || addedTwice) {
            *error = QStringLiteral("trade %1 is there already").arg(t.tid);
            return false;
        }
        t.status = o.value("status").toString(t.status);
        t.buyerNick = o.value("buyer_nick").toString(QStringLiteral("t**1"));
        t.buyerOpenUid = o.value("buyer_open_uid").toString(QStringLiteral("AAF") + t.tid);
        t.buyerMessage = o.value("buyer_message").toString();
        t.payTime = o.value("pay_time").toString(Now());
        t.modified = o.value("modified").toString(t.payTime);
        t.type = o.value("type").toString(t.type);
        t.strIds = o.value("str_ids").toBool(true);
        t.dummySendError = o.value("dummy_send_error").toString();
        qint64 total = 0;
        for (const QJsonValue& sv : o.value("orders").toArray()) {
            const QJsonObject s = sv.toObject();
            SimSubOrder sub;
            if (s.contains("oid")) {
                if (!IdOf(s.value("oid"), &sub.oid)) {
                    *error = QStringLiteral("oid must be digits");
                    return false;
                }
            } else {
                sub.oid = QString::number(nextOid_++);
            }
            sub.title = s.value("title").toString();
            sub.price = TextOf(s.value("price"));
            sub.num = s.value("num").toInteger(1);
            sub.payment = s.contains("payment") ? TextOf(s.value("payment"))
                                                : Money(Cents(sub.price) * sub.num);
            sub.status = s.value("status").toString(t.status);
            sub.refundStatus = s.value("refund_status").toString(sub.refundStatus);
            total += Cents(sub.payment);
            t.orders.append(sub);
        }
        if (t.orders.isEmpty()) {
            *error = QStringLiteral("a trade needs orders");
            return false;
        }
        t.payment = o.contains("payment") ? TextOf(o.value("payment")) : Money(total);
        added.append(t);
    }
    for (const SimTrade& t : added) {
        trades_.append(t);
        if (t.status == kWaiting)
            QueueBuyerPay(t);
    }
    return true;
}

void TopShop::QueueBuyerPay(const SimTrade& t) {
    if (!permitted)
        return;
    // The content is JSON text whose ids are numbers, as the platform writes them.
    const QJsonObject content{{"buyer_nick", t.buyerNick},
                              {"payment", t.payment},
                              {"oid", t.tid.toLongLong()},
                              {"tid", t.tid.toLongLong()},
                              {"type", "guarantee_trade"}};
    SimMessage m;
    m.id = QString::number(nextMessageId_++);
    m.topic = QStringLiteral("taobao_trade_TradeBuyerPay");
    m.content = QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
    messages_.append(m);
}

void TopShop::Clear() {
    trades_.clear();
    messages_.clear();
    calls.clear();
    permitted = false;
    invalidSession = false;
    callLimitCalls = 0;
    callLimitSeconds = 1;
    redeliverSeconds = 60;
}

SimTrade* TopShop::FindTrade(const QString& tid) {
    for (SimTrade& t : trades_) {
        if (t.tid == tid)
            return &t;
    }
    return nullptr;
}

QList<const SimTrade*> TopShop::TradesNewestFirst() const {
    QList<const SimTrade*> out;
    for (auto it = trades_.crbegin(); it != trades_.crend(); ++it)
        out.append(&*it);
    return out;
}

QList<SimMessage*> TopShop::Consume(int quantity) {
    QList<SimMessage*> out;
    const qint64 now = clock_.elapsed();
    for (SimMessage& m : messages_) {
        if (out.size() >= quantity)
            break;
        if (m.confirmed || m.hiddenUntilMs > now)
            continue;
        ++m.deliveries;
        m.hiddenUntilMs = now + qint64(redeliverSeconds) * 1000;
        out.append(&m);
    }
    return out;
}

void TopShop::Confirm(const QStringList& ids) {
    for (SimMessage& m : messages_) {
        if (ids.contains(m.id))
            m.confirmed = true;
    }
}

QJsonArray TopShop::TradesJson() const {
    QJsonArray out;
    for (const SimTrade& t : trades_) {
        QJsonArray orders;
        for (const SimSubOrder& s : t.orders) {
            orders.append(QJsonObject{{"oid", s.oid},
                                      {"title", s.title},
                                      {"price", s.price},
                                      {"num", s.num},
                                      {"payment", s.payment},
                                      {"status", s.status},
                                      {"refund_status", s.refundStatus}});
        }
        out.append(QJsonObject{{"tid", t.tid},
                               {"status", t.status},
                               {"payment", t.payment},
                               {"buyer_nick", t.buyerNick},
                               {"buyer_message", t.buyerMessage},
                               {"shipped", t.dummySends > 0},
                               {"dummy_sends", t.dummySends},
                               {"dummy_send_error", t.dummySendError},
                               {"orders", orders}});
    }
    return out;
}

QJsonObject TopShop::StateJson() const {
    QJsonArray messages;
    for (const SimMessage& m : messages_) {
        messages.append(QJsonObject{{"id", m.id},
                                    {"topic", m.topic},
                                    {"content", m.content},
                                    {"confirmed", m.confirmed},
                                    {"deliveries", m.deliveries}});
    }
    QJsonArray callList;
    for (const SimCall& c : calls)
        callList.append(
            QJsonObject{{"method", c.method}, {"error", c.error}, {"cookie", c.cookie}});
    return QJsonObject{
        {"permitted", permitted},
        {"invalidSession", invalidSession},
        {"callLimit", QJsonObject{{"calls", callLimitCalls}, {"seconds", callLimitSeconds}}},
        {"redeliverSeconds", redeliverSeconds},
        {"messages", messages},
        {"calls", callList}};
}

bool TopShop::SetSwitches(const QJsonObject& s, QString* error) {
    if (s.contains("dummySendErrors")) {
        const QJsonObject errors = s.value("dummySendErrors").toObject();
        for (auto it = errors.begin(); it != errors.end(); ++it) {
            if (!FindTrade(it.key())) {
                *error = QStringLiteral("no trade %1").arg(it.key());
                return false;
            }
        }
        for (auto it = errors.begin(); it != errors.end(); ++it)
            FindTrade(it.key())->dummySendError = it.value().toString();
    }
    // A buyer asks for a refund after paying, or a trade is closed: as Taobao changes them.
    const QJsonObject refunds = s.value("refunds").toObject();
    const QJsonObject statuses = s.value("tradeStatus").toObject();
    QHash<QString, SimSubOrder*> subOrders;
    for (SimTrade& t : trades_) {
        for (SimSubOrder& o : t.orders)
            subOrders.insert(o.oid, &o);
    }
    for (auto it = refunds.begin(); it != refunds.end(); ++it) {
        if (!subOrders.contains(it.key())) {
            *error = QStringLiteral("no sub-order %1").arg(it.key());
            return false;
        }
    }
    for (auto it = statuses.begin(); it != statuses.end(); ++it) {
        if (!FindTrade(it.key())) {
            *error = QStringLiteral("no trade %1").arg(it.key());
            return false;
        }
    }
    for (auto it = refunds.begin(); it != refunds.end(); ++it)
        subOrders.value(it.key())->refundStatus = it.value().toString();
    for (auto it = statuses.begin(); it != statuses.end(); ++it) {
        SimTrade* t = FindTrade(it.key());
        t->status = it.value().toString();
        for (SimSubOrder& o : t->orders)
            o.status = t->status;
    }
    permitted = s.value("permitted").toBool(permitted);
    invalidSession = s.value("invalidSession").toBool(invalidSession);
    if (s.contains("callLimit")) {
        const QJsonObject limit = s.value("callLimit").toObject();
        callLimitCalls = limit.value("calls").toInt(1);
        callLimitSeconds = limit.value("seconds").toInt(1);
    }
    redeliverSeconds = s.value("redeliverSeconds").toInt(redeliverSeconds);
    return true;
}
