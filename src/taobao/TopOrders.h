#pragma once

#include <QList>
#include <QString>

#include "taobao/OrderRecord.h"
#include "taobao/TopTrades.h"

namespace fahuo {

// What decides whether a sub-order may get its goods; the web pages list only orders that may,
// so OrderRecord has no place for it.
struct TopOrderState {
    QString tradeStatus;
    QString orderStatus;
    QString refundStatus;

    // Paid and awaiting shipment, trade and sub-order alike, and nobody asked for a refund. A
    // status Taobao did not send counts as not deliverable.
    bool Deliverable() const;
    // Why not, in the seller's words; empty when it is deliverable.
    QString WhyNot() const;
    // Delivered before, it may still get what it is owed: paid and not closed (shipped is
    // fine), and nobody asked for a refund.
    bool StillOwed() const;

    bool operator==(const TopOrderState&) const = default;
};

// One sub-order as the program's order, with its state beside it.
struct TopOrder {
    OrderRecord order;
    TopOrderState state;

    bool operator==(const TopOrder&) const = default;
};

// One order per sub-order, in the trade's order: order number = tid, order id = oid, title,
// unit price = price, quantity = num, amount = the sub-order's payment as Taobao writes it
// ("24.50": the program reads amounts by their integer part, so 24 counts, cents are kept for the
// record), the buyer's nick, and the e-mail address at the start of the buyer message.
QList<TopOrder> OrdersOfTrade(const TopTrade& trade);

}  // namespace fahuo
