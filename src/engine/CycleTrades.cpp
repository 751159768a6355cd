// The open platform's part of the cycle: whole trades confirmed once all their sub-orders got
// their goods, the message service pulled during the pause, the session key followed.
#include <algorithm>
#include <limits>

#include "engine/MonitorCycle.h"
#include "text/TextRules.h"

namespace fahuo {

void MonitorCycle::ShipTrade(const QString& orderNumber, const QList<qsizetype>& subOrders,
                             const QList<qsizetype>& matches, const QList<DeliveryResult>& results,
                             const QList<WithheldOrder>& withheld, Work& work) {
    QString why;
    SellerEvent event = SellerEvent::StepFailed;
    bool tell = false;
    bool ours = false;  // a sub-order of it matched a product
    bool recorded = true;
    for (qsizetype i : subOrders) {
        ours = ours || (matches[i] >= 0 && results[i] != DeliveryResult::NotAMethod);
        recorded = recorded && results[i] != DeliveryResult::StoreFailed;
    }
    if (!withheld.isEmpty()) {
        const WithheldOrder& w = withheld.first();
        why = QStringLiteral("子订单“%1”%2").arg(w.order.itemTitle, w.why);
        tell = w.forGood;
        recorded = recorded && w.forGood;
    }
    for (qsizetype i : subOrders) {
        if (!why.isEmpty())
            break;
        const QString title = orderList_[i].itemTitle;
        switch (results[i]) {
            case DeliveryResult::Delivered:
            case DeliveryResult::Listed:
            case DeliveryResult::Resumed:
            case DeliveryResult::Completed:
                break;
            case DeliveryResult::NotAMethod:
                why = QStringLiteral("子订单“%1”没有对应的产品").arg(title);
                event = SellerEvent::UnmatchedTitle;
                tell = true;
                break;
            case DeliveryResult::Short:
                why = QStringLiteral("子订单“%1”缺货，补货发出后再确认").arg(title);
                break;
            case DeliveryResult::Conflict:
                why = QStringLiteral("子订单“%1”与发货记录里的买家或宝贝对不上").arg(title);
                break;
            case DeliveryResult::StoreFailed:
                why = QStringLiteral("子订单“%1”没能记进本地数据库").arg(title);
                break;
            case DeliveryResult::NoOrderNumber:
                why = QStringLiteral("子订单“%1”没有子订单号").arg(title);
                tell = true;
                break;
        }
    }
    if (recorded)
        work.handled.append(orderNumber);
    if (why.isEmpty()) {
        QList<OrderRecord> subs;
        for (qsizetype i : subOrders)
            subs.append(orderList_[i]);
        const TradeShipment shipment = deliveries_.ShipTrade(subs);
        switch (shipment.result) {
            case TradeShipment::Result::Shipped:
                ++work.tradesShipped;
                break;
            case TradeShipment::Result::AlreadyShipped:
            case TradeShipment::Result::Off:
                break;
            case TradeShipment::Result::NotReady:
                why = shipment.why;
                break;
            case TradeShipment::Result::Failed:
                ++work.tradesFailed;
                work.shipError = shipment.why;
                break;
        }
    }
    // A trade the program has nothing of is not its to confirm.
    if (why.isEmpty() || !ours)
        return;
    work.unconfirmed.append(QStringLiteral("交易%1（%2）").arg(orderNumber, why));
    if (tell && deliveries_.notices())
        deliveries_.notices()->Tell(
            {event, orderNumber,
             QStringLiteral("交易%1没有在淘宝上确认发货：%2。它的其他子订单已经发货；请添加对应的"
                            "产品，或在千牛里处理这笔交易")
                 .arg(orderNumber, why)});
}

void MonitorCycle::FollowAuthorisation(const OrderListRead& read) {
    if (read.state == OrderPageState::AuthorisationLost) {
        if (!authorisationLost_ && deliveries_.notices())
            deliveries_.notices()->Tell(
                {SellerEvent::AuthorisationLost, QStringLiteral("开放平台"),
                 QStringLiteral("开放平台授权已失效，订单读不到也发不了货：请到淘宝开放平台重新"
                                "授权本软件，把新的SessionKey填到“淘宝开放平台”页")});
        authorisationLost_ = true;
    } else if (read.state == OrderPageState::Orders || read.state == OrderPageState::NoOrders) {
        authorisationLost_ = false;
    }
}

bool MonitorCycle::PullNewlyPaid() {
    const OrderListRead read = orders_.ReadNewlyPaid();
    const bool wasLost = authorisationLost_;
    FollowAuthorisation(read);
    if (read.orders.isEmpty() && read.withheld.isEmpty()) {
        orders_.NewlyPaidHandled({});
        // Worth a line only when something changed: the session lost, a call limit waited out.
        if ((authorisationLost_ && !wasLost) || !read.notes.isEmpty())
            Log(read, Work{}, DueWork{}, true);
        return false;
    }
    RebuildProductCache();
    orderList_ = read.orders;
    deliveries_.BeginPass();
    Work work;
    DeliverListed(read, work);
    // Only now that its sub-orders are in the journal may a payment's message go.
    orders_.NewlyPaidHandled(work.handled);
    Log(read, work, DueWork{}, true);
    if (work.delivered + work.completed + work.resumed > 0)
        ShowStock();
    return true;
}

void MonitorCycle::PauseAfterPass() {
    const qint64 pause =
        std::clamp<qint64>(TextToInteger(controls_.Text(QStringLiteral("编辑框_发后延迟"))), 0,
                           std::numeric_limits<int>::max());
    if (orders_.Route() == OrderRoute::WebPages) {
        clock_.Delay(int(pause));
        return;
    }
    // The message service is asked every few seconds, so a trade goes out seconds after its
    // payment; the next read of the whole list stays the backstop. A pull that brought trades
    // is followed by another at once: more may wait.
    const qint64 end = clock_.UptimeMs() + pause;
    for (qint64 left = pause; left > 0 && !stopping_; left = end - clock_.UptimeMs()) {
        clock_.Delay(int(std::min<qint64>(left, kNewlyPaidPullMs)));
        while (!stopping_ && clock_.UptimeMs() < end && PullNewlyPaid()) {
        }
    }
}

}  // namespace fahuo
