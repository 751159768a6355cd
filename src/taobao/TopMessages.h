#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "taobao/TopError.h"

namespace fahuo {

class TopGateway;

// The topic of the message the platform sends when a buyer has paid.
inline constexpr char kTradeBuyerPayTopic[] = "taobao_trade_TradeBuyerPay";

// One message of the platform's message service.
struct TopMessage {
    QString id;  // text: message ids are long numbers
    QString topic;
    QString content;  // JSON text, as sent
    // Read from the content when it names them.
    QString tid;
    QString oid;
};

struct TopMessagesRead {
    TopError error;
    QList<TopMessage> messages;
};

// taobao.tmc.messages.consume: up to quantity messages of the group. A message consumed and
// not confirmed comes back later.
TopMessagesRead ConsumeMessages(TopGateway& gateway, int quantity,
                                const QString& groupName = QStringLiteral("default"));

// taobao.tmc.messages.confirm: the messages handled, so they do not come back.
TopError ConfirmMessages(TopGateway& gateway, const QStringList& ids);

// taobao.tmc.user.permit: opts the seller of the session in to the message service (all the
// application's topics when topics is empty).
TopError PermitUser(TopGateway& gateway, const QStringList& topics = {});

}  // namespace fahuo
