#include "taobao/TopOrders.h"

#include <QStringList>

#include "taobao/BuyerEmail.h"
#include "text/TextRules.h"

namespace fahuo {

bool TopOrderState::Deliverable() const {
    const QLatin1String waiting(kWaitSellerSendGoods);
    return tradeStatus == waiting && orderStatus == waiting &&
           refundStatus == QLatin1String(kNoRefund);
}

namespace {

// Paid, and not closed: awaiting shipment, shipped, received or finished.
bool PaidAndOpen(const QString& status) {
    static const QStringList kOpen = {
        QString::fromLatin1(kWaitSellerSendGoods), QStringLiteral("SELLER_CONSIGNED_PART"),
        QStringLiteral("WAIT_BUYER_CONFIRM_GOODS"), QStringLiteral("TRADE_BUYER_SIGNED"),
        QStringLiteral("TRADE_FINISHED")};
    return kOpen.contains(status);
}

QString StatusWords(const QString& status, const QString& whose) {
    if (status.startsWith(QLatin1String("TRADE_CLOSED")))
        return QStringLiteral("%1已关闭（%2）").arg(whose, status);
    if (status.isEmpty())
        return QStringLiteral("淘宝没有给出%1状态").arg(whose);
    return QStringLiteral("%1状态是%2，不是等待发货").arg(whose, status);
}

}  // namespace

QString TopOrderState::WhyNot() const {
    if (refundStatus != QLatin1String(kNoRefund))
        return refundStatus.isEmpty()
                   ? QStringLiteral("淘宝没有给出退款状态")
                   : QStringLiteral("买家申请过退款（退款状态%1）").arg(refundStatus);
    const QLatin1String waiting(kWaitSellerSendGoods);
    if (tradeStatus != waiting)
        return StatusWords(tradeStatus, QStringLiteral("交易"));
    if (orderStatus != waiting)
        return StatusWords(orderStatus, QStringLiteral("子订单"));
    return {};
}

bool TopOrderState::StillOwed() const {
    return refundStatus == QLatin1String(kNoRefund) && PaidAndOpen(tradeStatus) &&
           PaidAndOpen(orderStatus);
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
