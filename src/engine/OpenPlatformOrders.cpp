#include "engine/OpenPlatformOrders.h"

#include <QSet>
#include <algorithm>
#include <utility>

#include "engine/OpenPlatformSettings.h"
#include "platform/Clock.h"
#include "taobao/TopGateway.h"
#include "taobao/TopMessages.h"
#include "taobao/TopOrders.h"
#include "taobao/TopShipping.h"
#include "taobao/TopTrades.h"

namespace fahuo::peers {
namespace {

bool TradeGone(const TopError& error) {
    return error.subCode.contains(QLatin1String("trade-not-exist"));
}

}  // namespace

OpenPlatformOrders::OpenPlatformOrders(HttpClient& http, Clock& clock, const Controls& controls)
    : http_(http), clock_(clock), controls_(controls) {}

OpenPlatformOrders::~OpenPlatformOrders() = default;

std::unique_ptr<TopGateway> OpenPlatformOrders::Gateway(QString* missing) {
    *missing = MissingTopSettings(controls_);
    if (!missing->isEmpty())
        return nullptr;
    std::unique_ptr<TopGateway> gateway = MakeTopGateway(http_, clock_, controls_);
    gateway->SetOnCallLimited([this](const TopError& e) { return WaitOutCallLimit(e); });
    return gateway;
}

bool OpenPlatformOrders::WaitOutCallLimit(const TopError& error) {
    // A limit that names no time is waited a second at a time.
    const int seconds = std::max(error.waitSeconds, 1);
    if (seconds > kLongestWaitSeconds) {
        notes_.append(QStringLiteral("开放平台调用次数超限，要等%1秒，这次不等了").arg(seconds));
        return false;
    }
    notes_.append(QStringLiteral("开放平台调用次数超限，按要求等了%1秒再调用").arg(seconds));
    clock_.Delay(seconds * 1000);
    return true;
}

QStringList OpenPlatformOrders::TakeNotes() {
    return std::exchange(notes_, {});
}

OrderListRead OpenPlatformOrders::Failed(const TopError& error) {
    OrderListRead read;
    read.state = error.kind == TopFailure::InvalidSession ? OrderPageState::AuthorisationLost
                                                          : OrderPageState::ReadFailed;
    read.error = TopErrorText(error);
    read.notes = TakeNotes();
    return read;
}

OrderListRead OpenPlatformOrders::Failed(const QString& missing) {
    OrderListRead read;
    read.error = missing;
    read.notes = TakeNotes();
    return read;
}

void OpenPlatformOrders::EnsurePermitted(TopGateway& gateway) {
    if (permitted_)
        return;
    const TopError error = PermitUser(gateway);
    permitted_ = error.ok();
    // An invalid session shows in the read itself.
    if (!permitted_ && error.kind != TopFailure::InvalidSession)
        notes_.append(QStringLiteral("开放平台消息服务没有开通（%1）：付款后要到下次扫描才发货")
                          .arg(TopErrorText(error)));
}

void OpenPlatformOrders::AddTrade(const TopTrade& trade, OrderListRead& read) {
    for (const TopOrder& o : OrdersOfTrade(trade)) {
        if (o.state.Deliverable())
            read.orders.append(o.order);
        else
            read.withheld.append({o.order, o.state.WhyNot(), true});
    }
}

bool OpenPlatformOrders::WithMessage(TopGateway& gateway, TopTrade& trade, QString* why) {
    if (const auto known = messages_.constFind(trade.tid); known != messages_.cend()) {
        trade.buyerMessage = *known;
        return true;
    }
    if (trade.hasBuyerMessage) {
        const TopTradeRead full = ReadTradeFullInfo(gateway, trade.tid);
        if (!full.error.ok()) {
            *why = QStringLiteral("买家留言没有读到（%1），下次再读").arg(TopErrorText(full.error));
            return false;
        }
        trade.buyerMessage = full.trade.buyerMessage;
    }
    messages_.insert(trade.tid, trade.buyerMessage);
    return true;
}

OrderListRead OpenPlatformOrders::ReadOrderList() {
    QString missing;
    const std::unique_ptr<TopGateway> gateway = Gateway(&missing);
    if (!gateway)
        return Failed(missing);
    // From now on payments are announced; what was paid before is in the list.
    EnsurePermitted(*gateway);
    const TopTradesRead trades = ListPaidTrades(*gateway);
    if (!trades.error.ok())
        return Failed(trades.error);
    OrderListRead read;
    QSet<QString> listed;
    for (TopTrade trade : trades.trades) {
        listed.insert(trade.tid);
        QString why;
        if (WithMessage(*gateway, trade, &why)) {
            AddTrade(trade, read);
        } else {
            for (const TopOrder& o : OrdersOfTrade(trade))
                read.withheld.append({o.order, why, false});
        }
        clock_.ProcessEvents();
    }
    // Only the trades still awaiting shipment keep their message.
    messages_.removeIf([&listed](const auto& it) { return !listed.contains(it.key()); });
    read.state = read.orders.isEmpty() && read.withheld.isEmpty() ? OrderPageState::NoOrders
                                                                  : OrderPageState::Orders;
    read.notes = TakeNotes();
    return read;
}

OrderListRead OpenPlatformOrders::ReadNewlyPaid() {
    // Until a read of the list has opted the seller in, no payment of the shop is announced.
    if (!permitted_)
        return {OrderPageState::NoOrders, {}, {}, {}, TakeNotes()};
    QString missing;
    const std::unique_ptr<TopGateway> gateway = Gateway(&missing);
    if (!gateway)
        return Failed(missing);
    const TopMessagesRead consumed = ConsumeMessages(*gateway, kMessagesPerPull);
    if (!consumed.error.ok())
        return Failed(consumed.error);
    QStringList trades;
    for (const TopMessage& m : consumed.messages) {
        if (m.topic != QLatin1String(kTradeBuyerPayTopic) || m.tid.isEmpty()) {
            ignored_.append(m.id);
            continue;
        }
        QStringList& ids = announced_[m.tid];
        if (!ids.contains(m.id))
            ids.append(m.id);
        if (!trades.contains(m.tid))
            trades.append(m.tid);
    }
    OrderListRead read;
    for (const QString& tid : trades) {
        const TopTradeRead full = ReadTradeFullInfo(*gateway, tid);
        if (full.error.kind == TopFailure::InvalidSession)
            return Failed(full.error);
        if (TradeGone(full.error)) {
            ignored_ += announced_.take(tid);
        } else if (full.error.ok()) {
            // The list read later need not read its message again.
            messages_.insert(tid, full.trade.buyerMessage);
            AddTrade(full.trade, read);
        }
        // Otherwise its message comes again, and the list has it all the same.
        clock_.ProcessEvents();
    }
    read.state = read.orders.isEmpty() && read.withheld.isEmpty() ? OrderPageState::NoOrders
                                                                  : OrderPageState::Orders;
    read.notes = TakeNotes();
    return read;
}

void OpenPlatformOrders::NewlyPaidHandled(const QStringList& orderNumbers) {
    QStringList ids = std::exchange(ignored_, {});
    for (const QString& tid : orderNumbers)
        ids += announced_.take(tid);
    if (ids.isEmpty())
        return;
    QString missing;
    const std::unique_ptr<TopGateway> gateway = Gateway(&missing);
    const TopError error = gateway ? ConfirmMessages(*gateway, ids) : TopError{};
    if (!error.ok())
        notes_.append(
            QStringLiteral("开放平台消息确认失败（%1）：这些付款消息稍后会再来，不会重复发货")
                .arg(TopErrorText(error)));
}

ConsignmentReply OpenPlatformOrders::ConfirmShipment(const OrderRecord& order) {
    QString missing;
    const std::unique_ptr<TopGateway> gateway = Gateway(&missing);
    if (!gateway)
        return {false, missing, false};
    const TopShipment s = SendDummyShipment(*gateway, order.orderNumber);
    ConsignmentReply reply;
    reply.shipped = s.confirmed;
    reply.answered = s.confirmed || (s.error.kind != TopFailure::NetworkFailure &&
                                     s.error.kind != TopFailure::BadAnswer);
    if (s.alreadyShipped)
        reply.text = QStringLiteral("淘宝上这笔交易已经是已发货（B04）");
    else if (s.confirmed)
        reply.text = QStringLiteral("开放平台确认发货成功");
    else
        reply.text = TopErrorText(s.error);
    const QStringList notes = TakeNotes();
    if (!notes.isEmpty())
        reply.text = notes.join(QStringLiteral("；")) + QStringLiteral("；") + reply.text;
    return reply;
}

SubOrderCheck OpenPlatformOrders::Check(const OrderRecord& order) {
    using Standing = SubOrderCheck::Standing;
    QString missing;
    const std::unique_ptr<TopGateway> gateway = Gateway(&missing);
    if (!gateway)
        return {Standing::Unknown, missing};
    const TopTradeRead full = ReadTradeFullInfo(*gateway, order.orderNumber);
    if (TradeGone(full.error))
        return {Standing::Stopped, QStringLiteral("淘宝上找不到这笔交易")};
    if (!full.error.ok())
        return {Standing::Unknown, TopErrorText(full.error)};
    for (const TopOrder& o : OrdersOfTrade(full.trade)) {
        if (o.order.orderId != order.orderId)
            continue;
        if (o.state.StillOwed())
            return {};
        return {Standing::Stopped, o.state.WhyNot()};
    }
    return {Standing::Stopped, QStringLiteral("这笔交易里已经没有这个子订单")};
}

}  // namespace fahuo::peers
