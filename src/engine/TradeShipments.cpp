// The open platform's way of confirming a shipment: the whole trade at once, and only once
// every sub-order of it has its goods; and what a refund or a closed trade stops.
#include <algorithm>

#include "engine/Deliveries.h"
#include "engine/DeliveryMethod.h"

namespace fahuo {

TradeShipment Deliveries::ShipTrade(const QList<OrderRecord>& subOrders) {
    using Result = TradeShipment::Result;
    if (subOrders.isEmpty())
        return {Result::NotReady, QStringLiteral("没有子订单")};
    if (!Ticked(u"选择框_淘宝发货开关"))
        return {Result::Off, {}};
    QList<JournalEntry> rows;
    for (const OrderRecord& o : subOrders) {
        std::optional<JournalEntry> row = p_.journal.Find(o.orderNumber, o.orderId);
        if (!row)
            return {Result::NotReady, QStringLiteral("子订单“%1”还没有发货记录").arg(o.itemTitle)};
        if (row->KeysMissing() > 0)
            return {
                Result::NotReady,
                QStringLiteral("子订单“%1”还缺%2个卡密").arg(o.itemTitle).arg(row->KeysMissing())};
        if (row->status == status::kOpen || Busy(row->id))
            return {Result::NotReady, QStringLiteral("子订单“%1”还没有发完").arg(o.itemTitle)};
        rows.append(*row);
    }
    if (std::all_of(rows.cbegin(), rows.cend(),
                    [](const JournalEntry& e) { return e.consignment.state == step::kConfirmed; }))
        return {Result::AlreadyShipped, {}};

    const ConsignmentReply reply = p_.orders.ConfirmShipment(subOrders.first());
    const StepOutcome outcome{reply.shipped ? step::kConfirmed : step::kFailed, reply.text};
    for (JournalEntry& row : rows) {
        row.consignment = outcome;
        Attempt(row, stepname::kConsignment, outcome);
        Record(row);
    }
    if (reply.shipped)
        return {Result::Shipped, reply.text};
    return {Result::Failed, reply.text};
}

void Deliveries::TakeGoodsFirst(const QList<std::pair<OrderRecord, ProductRecord>>& listed) {
    takenFirst_.clear();
    if (listed.size() < 2 || !p_.journal.Ready())
        return;
    QSet<QString> methods;
    {
        StoreTransaction burst(p_.journal.store());
        if (!burst.Active())
            return;
        for (const auto& [order, product] : listed) {
            if (!DeliveryMethods().contains(product.method()) || order.orderNumber.isEmpty() ||
                order.orderId.isEmpty() || p_.journal.Find(order.orderNumber, order.orderId))
                continue;
            JournalEntry entry = NewEntry(order, product);
            // One that fails is left to Deliver, which says why.
            if (p_.journal.Start(entry, RequestFor(entry),
                                 [&](JournalEntry& e) { Compose(e, &product); })) {
                takenFirst_.insert(entry.id);
                methods.insert(entry.method);
            }
        }
        if (!burst.Commit()) {
            takenFirst_.clear();
            return;
        }
    }
    // The seller sees the stock left, once for the burst.
    if (Ticked(u"选择框_发卡开关")) {
        for (const QString& m : std::as_const(methods)) {
            JournalEntry kind;
            kind.method = m;
            RefreshKeyView(kind);
        }
    }
}

bool Deliveries::StopSubOrder(const OrderRecord& order, const QString& why) {
    std::optional<JournalEntry> row = p_.journal.Find(order.orderNumber, order.orderId);
    if (!row || Busy(row->id))
        return false;
    return Stop(*row, why);
}

bool Deliveries::Stop(JournalEntry& e, const QString& why) {
    // Only a row with something left to send; one done or already waiting stays as it is.
    if (e.status != status::kOpen && e.status != status::kShort && e.status != status::kRetry)
        return false;
    handled_.insert(e.id);
    e.status = status::kWaiting;
    e.nextTry = 0;
    e.note = QStringLiteral("不再自动发货：%1。需要时可在发货记录里重发或补发").arg(why);
    Record(e);
    return true;
}

}  // namespace fahuo
