#include "taobao/TopOrders.h"

#include "taobao/BuyerEmail.h"
#include "text/TextRules.h"

namespace fahuo {

bool TopOrderState::Deliverable() const {
    const QLatin1String waiting(kWaitSellerSendGoods);
    return tradeStatus == waiting && orderStatus == waiting &&
           refundStatus == QLatin1String(kNoRefund);
}

QList<TopOrder> OrdersOfTrade(const TopTrade& trade) {
    const QString email = BuyerEmailOfMessage(trade.buyerMessage);
    QList<TopOrder> orders;
    orders.reserve(trade.orders.size());
    for (const TopSubOrder& sub : trade.orders) {
        TopOrder o;
        o.order.orderNumber = trade.tid;
        o.order.orderId = sub.oid;
        o.order.itemTitle = Trim(sub.title);
        o.order.unitPrice = sub.price;
        o.order.quantity = TextToInteger(sub.num);
        o.order.amount = sub.payment;
        o.order.buyerNick = Trim(trade.buyerNick);
        o.order.buyerEmail = email;
        o.state = {trade.status, sub.status, sub.refundStatus};
        orders.append(o);
    }
    return orders;
}

}  // namespace fahuo
