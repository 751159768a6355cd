#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// What the stand-in open platform holds: the paid trades with their sub-orders, the message
// service's queue and the switches tests turn.
struct SimSubOrder {
    QString oid;  // digits
    QString title;
    QString price;  // "12.50"
    qint64 num = 1;
    QString payment;  // what the buyer paid for the sub-order: "25.00"
    QString status;
    QString refundStatus = QStringLiteral("NO_REFUND");
};

struct SimTrade {
    QString tid;  // digits, up to 19
    QString status = QStringLiteral("WAIT_SELLER_SEND_GOODS");
    QString payment;  // the sub-orders' payments summed unless given
    QString buyerNick;
    QString buyerOpenUid;
    QString buyerMessage;
    QString payTime;
    QString modified;
    QString type = QStringLiteral("fixed");
    bool strIds = true;      // the answers carry tid_str and oid_str besides the numbers
    QString dummySendError;  // "B98", "P03", …: the dummy send of this trade is refused so
    int dummySends = 0;      // dummy sends that shipped it
    QList<SimSubOrder> orders;
};

struct SimMessage {
    QString id;  // 17 digits
    QString topic;
    QString content;
    bool confirmed = false;
    int deliveries = 0;        // times consume handed it out
    qint64 hiddenUntilMs = 0;  // consumed, not confirmed: handed out again after this
};

struct SimCall {
    QString method;
    QString error;        // the error code answered; empty for success
    bool cookie = false;  // the request carried a Cookie header
};

class TopShop {
  public:
    TopShop();

    // Adds trades from a JSON object or an array of them (API field names: tid, buyer_nick,
    // buyer_message, status, orders [{oid, title, price, num, payment, status, refund_status}],
    // plus str_ids and dummy_send_error). A trade added awaiting shipment queues a
    // taobao_trade_TradeBuyerPay message when the seller has permitted the message service.
    bool AddTrades(const QJsonValue& value, QString* error);
    void Clear();

    SimTrade* FindTrade(const QString& tid);
    // Newest first, as the trade list answers.
    QList<const SimTrade*> TradesNewestFirst() const;

    // Up to quantity messages not confirmed and not held back, each then held back for the
    // redelivery time.
    QList<SimMessage*> Consume(int quantity);
    void Confirm(const QStringList& ids);

    QJsonArray TradesJson() const;
    QJsonObject StateJson() const;  // switches, calls and messages
    // Switches of POST /sim/top; false with the fault named for a bad document.
    bool SetSwitches(const QJsonObject& switches, QString* error);

    // The switches.
    bool permitted = false;       // taobao.tmc.user.permit was called (or set)
    bool invalidSession = false;  // every call needing a session answers code 27
    int callLimitCalls = 0;       // the next so many calls answer code 7 …
    int callLimitSeconds = 1;     // … asking to wait so many seconds
    int redeliverSeconds = 60;    // a consumed message not confirmed comes back after this

    QList<SimCall> calls;

  private:
    void QueueBuyerPay(const SimTrade& trade);

    QList<SimTrade> trades_;
    QList<SimMessage> messages_;
    qint64 nextTid_ = 4000000000000000001LL;
    qint64 nextOid_ = 4100000000000000001LL;
    qint64 nextMessageId_ = 21000000000000001LL;
    QElapsedTimer clock_;
};
