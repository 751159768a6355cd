#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "taobao/TopError.h"

namespace fahuo {

class TopGateway;

// The trade and sub-order status of a paid trade awaiting shipment, and the refund status of a
// sub-order nobody asked to refund.
inline constexpr char kWaitSellerSendGoods[] = "WAIT_SELLER_SEND_GOODS";
inline constexpr char kNoRefund[] = "NO_REFUND";

// One sub-order (order) of a trade. Ids are text: they have 18–19 digits.
struct TopSubOrder {
    QString oid;
    QString title;
    QString price;    // unit price as Taobao writes it: "12.50"
    QString num;      // quantity
    QString payment;  // what the buyer paid for this sub-order: "24.00"
    QString status;
    QString refundStatus;

    bool operator==(const TopSubOrder&) const = default;
};

// One trade as the open platform gives it.
struct TopTrade {
    QString tid;
    QString status;
    QString payment;
    QString buyerNick;  // often masked today: "t**1"
    QString buyerOpenUid;
    bool hasBuyerMessage = false;
    QString buyerMessage;  // only from ReadTradeFullInfo
    QString payTime;
    QString modified;
    QString type;
    QList<TopSubOrder> orders;

    bool operator==(const TopTrade&) const = default;
};

// A trade object of an answer: tid from tid_str, else from tid's own digits (oid likewise).
TopTrade TradeFromJson(const QJsonObject& trade);

// The paid trades awaiting shipment, every page, each trade once (a trade that moves to another
// page between two reads is not listed twice). With an error, trades holds the pages read before
// it and the list is incomplete.
struct TopTradesRead {
    TopError error;
    QList<TopTrade> trades;
    int pages = 0;  // pages read
};
TopTradesRead ListPaidTrades(TopGateway& gateway);

// One trade with its buyer message (where the buyer leaves the e-mail address).
struct TopTradeRead {
    TopError error;
    TopTrade trade;
};
TopTradeRead ReadTradeFullInfo(TopGateway& gateway, const QString& tid);

}  // namespace fahuo
