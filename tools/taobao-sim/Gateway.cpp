#include "Gateway.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>
#include <algorithm>

#include "taobao/TopSignature.h"
#include "taobao/TopTimestamp.h"

namespace {

const QString kWaiting = QStringLiteral("WAIT_SELLER_SEND_GOODS");

QHttpServerResponse Json(const QJsonObject& o) {
    return QHttpServerResponse("application/json;charset=utf-8",
                               QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QJsonObject ErrorJson(const Refusal& r) {
    QJsonObject e{{"code", r.code},
                  {"msg", r.msg},
                  {"request_id", QUuid::createUuid().toString(QUuid::Id128).left(13)}};
    if (!r.subCode.isEmpty())
        e.insert("sub_code", r.subCode);
    if (!r.subMsg.isEmpty())
        e.insert("sub_msg", r.subMsg);
    return QJsonObject{{"error_response", e}};
}

Refusal Missing(const QString& name) {
    return {40,
            QStringLiteral("Missing required arguments:") + name,
            QStringLiteral("isv.missing-parameter:") + name,
            {}};
}

Refusal Invalid(const QString& name, const QString& why) {
    return {41, QStringLiteral("Invalid arguments:") + name,
            QStringLiteral("isv.invalid-parameter:") + name, why};
}

Refusal DummySendRefusal(const QString& code, const QString& why) {
    return {15, QStringLiteral("Remote service error"),
            QStringLiteral("isv.logistics-dummy-service-error:") + code, why};
}

// name=value pairs, "+" a space, percent-encoded UTF-8.
void AddForm(const QByteArray& form, TopParameters* into) {
    for (const QByteArray& pair : form.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        auto decode = [](QByteArray b) {
            b.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(b));
        };
        into->insert(decode(pair.left(eq < 0 ? pair.size() : eq)),
                     eq < 0 ? QString() : decode(pair.mid(eq + 1)));
    }
}

bool HasCookie(const QHttpServerRequest& request) {
    for (const auto& [name, value] : request.headers()) {
        if (name.compare("cookie", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The fields asked for: "orders.title" names a sub-order field, "orders" all of them.
struct Fields {
    explicit Fields(const QString& list) {
        for (const QString& f : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
            names.insert(f.trimmed());
    }
    bool Has(const char* name) const { return names.contains(QLatin1String(name)); }
    bool HasOrder(const char* name) const {
        return Has("orders") || names.contains(QStringLiteral("orders.") + QLatin1String(name));
    }
    bool AnyOrder() const {
        for (const QString& n : names) {
            if (n == QLatin1String("orders") || n.startsWith(QLatin1String("orders.")))
                return true;
        }
        return false;
    }
    QSet<QString> names;
};

QJsonObject TradeJson(const SimTrade& t, const Fields& f, bool withMessage) {
    QJsonObject o;
    auto put = [&](const char* name, const QJsonValue& v) {
        if (f.Has(name))
            o.insert(QLatin1String(name), v);
    };
    put("tid", t.tid.toLongLong());
    if (t.strIds)
        put("tid_str", t.tid);
    put("status", t.status);
    put("payment", t.payment);
    put("buyer_nick", t.buyerNick);
    put("buyer_open_uid", t.buyerOpenUid);
    put("has_buyer_message", !t.buyerMessage.isEmpty());
    if (withMessage && !t.buyerMessage.isEmpty())
        put("buyer_message", t.buyerMessage);
    put("pay_time", t.payTime);
    put("modified", t.modified);
    put("type", t.type);
    if (f.AnyOrder()) {
        QJsonArray orders;
        for (const SimSubOrder& s : t.orders) {
            QJsonObject so;
            auto putSub = [&](const char* name, const QJsonValue& v) {
                if (f.HasOrder(name))
                    so.insert(QLatin1String(name), v);
            };
            putSub("oid", s.oid.toLongLong());
            if (t.strIds)
                putSub("oid_str", s.oid);
            putSub("title", s.title);
            putSub("price", s.price);
            putSub("num", s.num);
            putSub("payment", s.payment);
            putSub("status", s.status);
            putSub("refund_status", s.refundStatus);
            orders.append(so);
        }
        o.insert("orders", QJsonObject{{"order", orders}});
    }
    return o;
}

bool Shipped(const QString& status) {
    return status == QLatin1String("WAIT_BUYER_CONFIRM_GOODS") ||
           status == QLatin1String("TRADE_BUYER_SIGNED") ||
           status == QLatin1String("TRADE_FINISHED");
}

}  // namespace

// The methods, each with whether it acts for a seller (and so needs the session).
const Gateway::MethodEntry Gateway::kMethods[] = {
    {"taobao.trades.sold.get", true, &Gateway::TradesSoldGet},
    {"taobao.trade.fullinfo.get", true, &Gateway::TradeFullInfoGet},
    {"taobao.logistics.dummy.send", true, &Gateway::DummySend},
    {"taobao.tmc.messages.consume", false, &Gateway::MessagesConsume},
    {"taobao.tmc.messages.confirm", false, &Gateway::MessagesConfirm},
    {"taobao.tmc.user.permit", true, &Gateway::UserPermit},
};

Gateway::Gateway(TopShop& shop, GatewayOptions options)
    : shop_(shop), options_(std::move(options)) {}

QHttpServerResponse Gateway::Answer(const QHttpServerRequest& request) {
    TopParameters p;
    AddForm(request.url().query(QUrl::FullyEncoded).toLatin1(), &p);
    AddForm(request.body(), &p);
    const QString method = p.value(QStringLiteral("method"));
    SimCall call{method, {}, HasCookie(request)};

    const auto refuse = [&](const Refusal& r) {
        call.error = QString::number(r.code);
        shop_.calls.append(call);
        return Json(ErrorJson(r));
    };
    // The system parameters, in the order the platform checks them.
    if (method.isEmpty())
        return refuse({21, "Missing method"});
    const auto entry = std::find_if(std::begin(kMethods), std::end(kMethods),
                                    [&](const MethodEntry& m) { return method == m.name; });
    if (entry == std::end(kMethods))
        return refuse({22, "Invalid method"});
    if (p.value("format") != QLatin1String("json"))
        return refuse({23, "Invalid format", {}, "the sim answers format=json only"});
    if (p.value("app_key").isEmpty())
        return refuse({28, "Missing app key"});
    if (p.value("app_key") != options_.appKey)
        return refuse({29, "Invalid app Key"});
    if (p.value("timestamp").isEmpty())
        return refuse({30, "Missing timestamp"});
    const std::optional<QDateTime> stamp = fahuo::ParseTopTimestamp(p.value("timestamp"));
    if (!stamp ||
        qAbs(stamp->secsTo(QDateTime::currentDateTimeUtc())) > fahuo::kTopTimestampWindowSeconds)
        return refuse({31,
                       "Invalid timestamp",
                       {},
                       "timestamp must be GMT+8 within 10 minutes of the gateway's time"});
    if (p.value("v").isEmpty())
        return refuse({32, "Missing version"});
    if (p.value("v") != QLatin1String("2.0"))
        return refuse({34, "Unsupported version"});
    if (p.value("sign").isEmpty())
        return refuse({24, "Missing signature"});
    const std::optional<fahuo::TopSignMethod> signMethod =
        fahuo::SignMethodFromName(p.value("sign_method", "md5"));
    if (!signMethod)
        return refuse(
            {25, "Invalid signature", {}, "sign_method must be md5, hmac or hmac-sha256"});
    if (p.value("sign") != fahuo::TopSign(p, options_.appSecret, *signMethod))
        return refuse({25, "Invalid signature"});
    if (shop_.callLimitCalls > 0) {
        --shop_.callLimitCalls;
        return refuse(
            {7, "App Call Limited", "accesscontrol.limited-by-app-access-count",
             QStringLiteral("This ban will last for %1 more seconds").arg(shop_.callLimitSeconds)});
    }
    if (entry->needsSession) {
        if (p.value("session").isEmpty())
            return refuse({26, "Missing session"});
        if (p.value("session") != options_.session || shop_.invalidSession)
            return refuse({27, "Invalid session", "invalid-sessionkey", "SessionKey非法"});
    }
    Refusal refusal;
    const QJsonObject content = (this->*entry->run)(p, &refusal);
    if (refusal.code != 0)
        return refuse(refusal);
    shop_.calls.append(call);
    // "taobao.trades.sold.get" answers under "trades_sold_get_response".
    QString key = method.mid(int(sizeof("taobao.")) - 1);
    key.replace(QLatin1Char('.'), QLatin1Char('_'));
    return Json(QJsonObject{{key + QStringLiteral("_response"), content}});
}

QJsonObject Gateway::TradesSoldGet(const TopParameters& p, Refusal* r) {
    QJsonObject out;
    if (p.value("fields").isEmpty()) {
        *r = Missing("fields");
        return out;
    }
    const int pageNo = p.value("page_no", "1").toInt();
    const int pageSize = p.value("page_size", "40").toInt();
    if (pageNo < 1) {
        *r = Invalid("page_no", "page_no must be 1 or more");
        return out;
    }
    if (pageSize < 1 || pageSize > 100) {
        *r = Invalid("page_size", "page_size must be 1 to 100");
        return out;
    }
    const QString status = p.value("status");
    QList<const SimTrade*> matching;
    for (const SimTrade* t : shop_.TradesNewestFirst()) {
        if (status.isEmpty() || t->status == status)
            matching.append(t);
    }
    const Fields fields(p.value("fields"));
    QJsonArray page;
    const qsizetype from = qsizetype(pageNo - 1) * pageSize;
    for (qsizetype i = from; i < matching.size() && i < from + pageSize; ++i)
        page.append(TradeJson(*matching[i], fields, false));
    if (!page.isEmpty())
        out.insert("trades", QJsonObject{{"trade", page}});
    if (p.value("use_has_next") == QLatin1String("true"))
        out.insert("has_next", from + pageSize < matching.size());
    else
        out.insert("total_results", matching.size());
    return out;
}

QJsonObject Gateway::TradeFullInfoGet(const TopParameters& p, Refusal* r) {
    if (p.value("fields").isEmpty()) {
        *r = Missing("fields");
        return {};
    }
    if (p.value("tid").isEmpty()) {
        *r = Missing("tid");
        return {};
    }
    const SimTrade* t = shop_.FindTrade(p.value("tid"));
    if (!t) {
        *r = {15, "Remote service error", "isv.trade-not-exist", "交易不存在"};
        return {};
    }
    return QJsonObject{{"trade", TradeJson(*t, Fields(p.value("fields")), true)}};
}

QJsonObject Gateway::DummySend(const TopParameters& p, Refusal* r) {
    if (p.value("tid").isEmpty()) {
        *r = Missing("tid");
        return {};
    }
    SimTrade* t = shop_.FindTrade(p.value("tid"));
    if (!t)
        *r = DummySendRefusal("B01", "交易不存在");
    else if (!t->dummySendError.isEmpty())
        *r = DummySendRefusal(t->dummySendError, "发货被拒绝");
    else if (Shipped(t->status))
        *r = DummySendRefusal("B04", "交易已发货");
    else if (t->status != kWaiting)
        *r = DummySendRefusal("B27", "交易状态不允许发货");
    if (r->code != 0)
        return {};
    t->status = QStringLiteral("WAIT_BUYER_CONFIRM_GOODS");
    for (SimSubOrder& s : t->orders) {
        if (s.status == kWaiting)
            s.status = t->status;
    }
    ++t->dummySends;
    return QJsonObject{{"shipping", QJsonObject{{"is_success", true}}}};
}

QJsonObject Gateway::MessagesConsume(const TopParameters& p, Refusal* r) {
    const int quantity = p.value("quantity", "100").toInt();
    if (quantity < 1 || quantity > 200) {
        *r = Invalid("quantity", "quantity must be 1 to 200");
        return {};
    }
    QJsonArray list;
    // Only the default group has messages: the sim sets up no other.
    if (p.value("group_name", "default") == QLatin1String("default")) {
        for (const SimMessage* m : shop_.Consume(quantity)) {
            list.append(QJsonObject{{"id", m->id.toLongLong()},
                                    {"topic", m->topic},
                                    {"content", m->content},
                                    {"user_nick", QStringLiteral("sim_seller")}});
        }
    }
    QJsonObject out;
    if (!list.isEmpty())
        out.insert("messages", QJsonObject{{"tmc_message", list}});
    return out;
}

QJsonObject Gateway::MessagesConfirm(const TopParameters& p, Refusal* r) {
    if (p.value("s_message_ids").isEmpty()) {
        *r = Missing("s_message_ids");
        return {};
    }
    shop_.Confirm(p.value("s_message_ids").split(QLatin1Char(','), Qt::SkipEmptyParts));
    return QJsonObject{{"is_success", true}};
}

QJsonObject Gateway::UserPermit(const TopParameters&, Refusal*) {
    shop_.permitted = true;
    return QJsonObject{{"is_success", true}};
}
