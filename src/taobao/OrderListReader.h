#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "taobao/OrderRecord.h"

namespace fahuo {

class Clock;

// The text the logistics order list shows when no paid order awaits shipment.
inline constexpr char16_t kNoOrdersText[] = u"没有符合条件的物流订单";

// What reading the order list came to.
enum class OrderPageState {
    Orders,             // at least one order was read
    NoOrders,           // the page says no order awaits shipment
    LoginPage,          // Taobao asked for the login instead
    Unrecognised,       // neither orders nor the no-orders text: the page changed, or an error page
    ReadFailed,         // no page came: a network error or the time-out
    AuthorisationLost,  // the open platform no longer takes the seller's session key
};

// A sub-order the shop lists that must not get goods: why, and whether for good (a refund asked
// for, a closed trade or sub-order) or only this time (its buyer message could not be read).
struct WithheldOrder {
    OrderRecord order;
    QString why;
    bool forGood = true;
};

struct OrderListRead {
    OrderPageState state = OrderPageState::ReadFailed;
    OrderList orders;
    QString error;  // ReadFailed: the time-out or the network's words
    // The open platform's list also shows sub-orders that may not be delivered; the pages list
    // only orders that may.
    QList<WithheldOrder> withheld;
    // What the read took besides itself, for the pass log: a call limit waited out.
    QStringList notes;
};

// Reads the orders of the logistics order list page (already decoded from GBK). Each buyer nick
// is one order; the other fields are tied to it by the order's own part of the page, so a
// buyer who left no e-mail leaves the others' addresses where they are, and the order id comes
// from the consignment link that carries the order's own number. Buyer-written texts (message,
// nick, title) cannot add, remove or change another order's fields: the no-orders text counts
// only outside them, entities are decoded once and no field keeps a control character.
// Never gives ReadFailed: that is for the request. The clock, when given, handles waiting
// window events after each order.
OrderListRead ReadOrderPage(const QString& page, Clock* clock = nullptr);

// The orders alone.
OrderList ParseOrderList(const QString& page, Clock* clock = nullptr);

}  // namespace fahuo
