#include "taobao/TopMessages.h"

#include <QJsonArray>
#include <QJsonObject>

#include "taobao/TopGateway.h"
#include "taobao/TopJson.h"

namespace fahuo {
namespace {

TopMessage MessageFromJson(const QJsonObject& o) {
    TopMessage m;
    m.id = TopJsonText(o.value(QStringLiteral("id")));
    m.topic = TopJsonText(o.value(QStringLiteral("topic")));
    m.content = TopJsonText(o.value(QStringLiteral("content")));
    const QJsonObject content = ParseTopJson(m.content.toUtf8()).object();
    m.tid = TopJsonText(content.value(QStringLiteral("tid")));
    m.oid = TopJsonText(content.value(QStringLiteral("oid")));
    return m;
}

// An answer of "is_success": true, or the error that came instead.
TopError Succeeded(const TopAnswer& answer) {
    if (!answer.ok())
        return answer.error;
    const QJsonValue v = answer.body.value(QStringLiteral("is_success"));
    if (v.toBool() || v.toString() == QLatin1String("true"))
        return {};
    TopError error;
    error.kind = TopFailure::BadAnswer;
    error.detail = QStringLiteral("没有说成功");
    return error;
}

}  // namespace

TopMessagesRead ConsumeMessages(TopGateway& gateway, int quantity, const QString& groupName) {
    TopMessagesRead read;
    const TopAnswer answer =
        gateway.Call(QStringLiteral("taobao.tmc.messages.consume"),
                     {{QStringLiteral("group_name"), groupName},
                      {QStringLiteral("quantity"), QString::number(quantity)}});
    if (!answer.ok()) {
        read.error = answer.error;
        return read;
    }
    const QJsonArray messages = answer.body.value(QStringLiteral("messages"))
                                    .toObject()
                                    .value(QStringLiteral("tmc_message"))
                                    .toArray();
    for (const QJsonValue& v : messages)
        read.messages.append(MessageFromJson(v.toObject()));
    return read;
}

TopError ConfirmMessages(TopGateway& gateway, const QStringList& ids) {
    if (ids.isEmpty())
        return {};
    return Succeeded(gateway.Call(QStringLiteral("taobao.tmc.messages.confirm"),
                                  {{QStringLiteral("s_message_ids"), ids.join(QLatin1Char(','))}}));
}

TopError PermitUser(TopGateway& gateway, const QStringList& topics) {
    return Succeeded(gateway.Call(QStringLiteral("taobao.tmc.user.permit"),
                                  {{QStringLiteral("topics"), topics.join(QLatin1Char(','))}}));
}

}  // namespace fahuo
