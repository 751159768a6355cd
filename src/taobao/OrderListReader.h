#pragma once

#include <QString>

#include "taobao/OrderRecord.h"

namespace fahuo {

class Clock;

// The text the logistics order list shows when no paid order awaits shipment.
inline constexpr char16_t kNoOrdersText[] = u"没有符合条件的物流订单";

// What reading the order list came to.
enum class OrderPageState {
    Orders,        // at least one order was read
    NoOrders,      // the page says no order awaits shipment
    LoginPage,     // Taobao asked for the login instead
    Unrecognised,  // neither orders nor the no-orders text: the page changed, or an error page
    ReadFailed,    // no page came: a network error or the time-out
};

struct OrderListRead {
    OrderPageState state = OrderPageState::ReadFailed;
    OrderList orders;
    QString error;  // ReadFailed: the time-out or the network's words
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
