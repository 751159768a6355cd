#include "engine/MonitorCycle.h"

#include <QHash>
#include <algorithm>
#include <limits>

#include "text/DateTimeText.h"
#include "text/TextRules.h"

namespace fahuo {

namespace {
const QString kProductView = QStringLiteral("超级列表框_发货");
const QString kPassLabel = QStringLiteral("标签_扫描结果");
const QString kStockLabel = QStringLiteral("标签_库存提醒");

bool ListWasRead(OrderPageState state) {
    return state == OrderPageState::Orders || state == OrderPageState::NoOrders;
}

}  // namespace

QString OrderReadText(const OrderListRead& read) {
    switch (read.state) {
        case OrderPageState::Orders:
        case OrderPageState::NoOrders:
            return QStringLiteral("订单%1个").arg(read.orders.size());
        case OrderPageState::LoginPage:
            return QStringLiteral("未登录淘宝");
        case OrderPageState::Unrecognised:
            return QStringLiteral("订单页无法识别");
        case OrderPageState::AuthorisationLost:
            return QStringLiteral("开放平台授权已失效");
        case OrderPageState::ReadFailed:
            break;
    }
    return QStringLiteral("读取失败");
}

MonitorCycle::MonitorCycle(Controls& controls, Clock& clock, OrderSource& orders,
                           Deliveries& deliveries)
    : controls_(controls), clock_(clock), orders_(orders), deliveries_(deliveries) {}

void MonitorCycle::StartClicked() {
    // The button is disabled, but a queued click must not start a second cycle inside the first.
    if (running_)
        return;
    controls_.SetEnabled(QStringLiteral("按钮_开始"), false);
    controls_.SetText(QStringLiteral("按钮_开始"), QStringLiteral("工作中"));
    RunMonitorCycle();
}

void MonitorCycle::RunMonitorCycle() {
    running_ = true;
    while (!stopping_) {
        RunPass();
        if (stopping_)
            break;
        PauseAfterPass();
    }
    running_ = false;
}

OrderListRead MonitorCycle::ReadOrders() {
    RebuildProductCache();
    // The pages need the browser's login kept fresh, and their pauses; the open platform neither.
    if (orders_.Route() == OrderRoute::WebPages) {
        clock_.Delay(500);
        orders_.RefreshBrowser();
        clock_.Delay(1000);
    }
    OrderListRead read = orders_.ReadOrderList();
    orderList_ = read.orders;
    if (orders_.Route() == OrderRoute::WebPages)
        clock_.Delay(500);
    return read;
}

QList<qsizetype> MonitorCycle::MatchOrders() {
    QList<qsizetype> matches;
    for (const OrderRecord& order : std::as_const(orderList_)) {
        qsizetype matched = -1;
        for (qsizetype j = 0; j < productCache_.size(); ++j) {
            if (productCache_[j].title() == order.itemTitle) {
                matched = j;
                break;
            }
            clock_.ProcessEvents();
        }
        matches.append(matched);
    }
    return matches;
}

PassRecord MonitorCycle::RunPass() {
    controls_.SetText(kPassLabel, QStringLiteral("正在扫描…"));
    const OrderListRead read = ReadOrders();
    DeliveryJournal& journal = deliveries_.journal();
    deliveries_.BeginPass();
    if (!resumed_ && journal.Ready()) {
        deliveries_.ResumeInterrupted();
        resumed_ = true;
    }
    FollowAuthorisation(read);
    Work work;
    // Only a list that was really read tells which sub-orders have left it. The open platform
    // says itself whether a trade was shipped.
    if (ListWasRead(read.state) && orders_.Route() == OrderRoute::WebPages) {
        QList<SubOrderKey> listed;
        for (const OrderRecord& o : read.orders)
            listed.append({o.orderNumber, o.orderId});
        work.confirmed = journal.ConfirmConsignments(listed, FormatDateTime(clock_.Now()));
    }
    DeliverListed(read, work);
    // The journal's own list: failed steps whose time has come, steps left unfinished.
    const DueWork due =
        stopping_ || !journal.Ready() ? DueWork{} : deliveries_.RunDue(productCache_);
    const PassRecord pass = Log(read, work, due, false);
    // The stock is counted after a pass that took keys, and otherwise once a minute: a short
    // interval must not turn the counting into the cycle's main work.
    if (work.delivered + work.completed + work.resumed > 0 || lastStockCheckMs_ < 0 ||
        clock_.UptimeMs() - lastStockCheckMs_ >= 60000)
        ShowStock();
    return pass;
}

void MonitorCycle::DeliverListed(const OrderListRead& read, Work& work) {
    const bool wholeTrades = orders_.Route() == OrderRoute::OpenPlatform;
    QHash<QString, QList<WithheldOrder>> withheld;
    for (const WithheldOrder& w : read.withheld) {
        withheld[w.order.orderNumber].append(w);
        if (!w.forGood)
            continue;
        ++work.withheld;
        if (deliveries_.StopSubOrder(w.order, w.why))
            ++work.stopped;
    }
    const QList<qsizetype> matches = MatchOrders();
    if (wholeTrades) {
        QList<std::pair<OrderRecord, ProductRecord>> matched;
        for (qsizetype i = 0; i < matches.size(); ++i) {
            if (matches[i] >= 0)
                matched.append({orderList_[i], productCache_[matches[i]]});
        }
        deliveries_.TakeGoodsFirst(matched);
    }
    QList<DeliveryResult> results(matches.size(), DeliveryResult::NotAMethod);
    for (qsizetype i = 0; i < matches.size() && !stopping_; ++i) {
        // Copies: a window event inside a delivery's waits must not pull the records away.
        const OrderRecord order = orderList_[i];
        const qsizetype matched = matches[i];
        if (matched < 0) {
            ++work.unmatched;
            work.unmatchedOrders.append(order);
        } else {
            const ProductRecord product = productCache_[matched];
            const DeliveryResult result = deliveries_.Deliver(order, product);
            results[i] = result;
            // Sent, but its outcome could not be written down: the seller must hear of it.
            if (result != DeliveryResult::StoreFailed && !deliveries_.LastStoreError().isEmpty()) {
                ++work.unrecorded;
                work.storeError = deliveries_.LastStoreError();
            }
            switch (result) {
                case DeliveryResult::Delivered:
                    ++work.delivered;
                    break;
                case DeliveryResult::Listed:
                    ++work.listedAgain;
                    break;
                case DeliveryResult::Resumed:
                    ++work.resumed;
                    break;
                case DeliveryResult::Completed:
                    ++work.completed;
                    break;
                case DeliveryResult::Short:
                    ++work.shortOfKeys;
                    break;
                case DeliveryResult::Conflict:
                    ++work.conflicts;
                    break;
                case DeliveryResult::NoOrderNumber:
                    ++work.unnumbered;
                    break;
                case DeliveryResult::StoreFailed:
                    ++work.storeFailed;
                    work.storeError = deliveries_.LastStoreError();
                    break;
                case DeliveryResult::NotAMethod:
                    ++work.unmatched;
                    work.unmatchedOrders.append(order);
                    break;
            }
        }
        clock_.ProcessEvents();
    }
    if (!wholeTrades || stopping_)
        return;
    // The trades are confirmed once every buyer of the read has the goods: in a burst of
    // payments the last mail does not wait for the confirmations of the trades before it.
    QStringList tradeOrder;
    QHash<QString, QList<qsizetype>> trades;
    for (qsizetype i = 0; i < orderList_.size(); ++i) {
        QList<qsizetype>& subOrders = trades[orderList_[i].orderNumber];
        if (subOrders.isEmpty())
            tradeOrder.append(orderList_[i].orderNumber);
        subOrders.append(i);
    }
    for (const QString& number : std::as_const(tradeOrder)) {
        if (stopping_)
            return;
        ShipTrade(number, trades.value(number), matches, results, withheld.value(number), work);
        clock_.ProcessEvents();
    }
    // A trade of withheld sub-orders alone was decided on when none is withheld only this time.
    for (auto it = withheld.cbegin(); it != withheld.cend(); ++it) {
        if (trades.contains(it.key()))
            continue;
        if (std::all_of(it->cbegin(), it->cend(), [](const WithheldOrder& w) { return w.forGood; }))
            work.handled.append(it.key());
    }
}

PassRecord MonitorCycle::Log(const OrderListRead& read, const Work& w, const DueWork& due,
                             bool newlyPaid) {
    PassRecord pass;
    pass.time = FormatDateTime(clock_.Now());
    pass.outcome = (newlyPaid ? QStringLiteral("付款消息：") : QString()) + OrderReadText(read);
    pass.orders = int(read.orders.size());
    pass.newlyPaid = newlyPaid;
    pass.read = read.state;
    pass.unmatched = w.unmatchedOrders;
    QStringList did;
    if (w.delivered)
        did.append(QStringLiteral("新发货%1单").arg(w.delivered));
    if (w.completed)
        did.append(QStringLiteral("补发缺货%1单").arg(w.completed));
    if (w.listedAgain)
        did.append(QStringLiteral("仍在列表里%1单（只再次确认发货）").arg(w.listedAgain));
    if (w.resumed + due.retried)
        did.append(QStringLiteral("接着发货或重试%1单").arg(w.resumed + due.retried));
    if (w.confirmed)
        did.append(QStringLiteral("确认已发货%1单").arg(w.confirmed));
    if (w.shortOfKeys + due.shortOfKeys)
        did.append(QStringLiteral("缺货%1单，等补货").arg(w.shortOfKeys + due.shortOfKeys));
    if (w.conflicts)
        did.append(QStringLiteral("订单信息对不上%1单，没有发货").arg(w.conflicts));
    if (w.unmatched)
        did.append(QStringLiteral("没有对应产品%1单").arg(w.unmatched));
    if (w.unnumbered)
        did.append(QStringLiteral("没有订单编号%1单，无法发货").arg(w.unnumbered));
    if (w.storeFailed)
        did.append(QStringLiteral("本地数据库写入失败%1单，未发货，下次扫描再试（%2）")
                       .arg(w.storeFailed)
                       .arg(w.storeError));
    if (w.unrecorded)
        did.append(
            QStringLiteral("%1单发送时写本地数据库出错（%2）").arg(w.unrecorded).arg(w.storeError));
    if (w.tradesShipped)
        did.append(QStringLiteral("开放平台确认发货%1笔交易").arg(w.tradesShipped));
    if (w.tradesFailed)
        did.append(QStringLiteral("开放平台确认发货失败%1笔交易（%2）")
                       .arg(w.tradesFailed)
                       .arg(w.shipError));
    if (!w.unconfirmed.isEmpty())
        did.append(QStringLiteral("%1笔交易没有确认发货：%2")
                       .arg(w.unconfirmed.size())
                       .arg(w.unconfirmed.mid(0, 3).join(QStringLiteral("，")) +
                            (w.unconfirmed.size() > 3 ? QStringLiteral("等") : QString())));
    if (w.withheld)
        did.append(QStringLiteral("退款中或已关闭的子订单%1个，不发货").arg(w.withheld));
    if (w.stopped + due.stopped)
        did.append(
            QStringLiteral("%1单买家退款或交易关闭，不再自动发货").arg(w.stopped + due.stopped));
    if (due.unchecked)
        did.append(QStringLiteral("%1单没能向淘宝核对是否退款，下次再试").arg(due.unchecked));
    if (read.state == OrderPageState::ReadFailed && !read.error.isEmpty())
        did.append(read.error);
    did += read.notes;
    pass.note = did.isEmpty() ? QStringLiteral("没有要发的订单") : did.join(QStringLiteral("；"));
    // Told once when the store starts failing, not at every pass while it goes on.
    const bool storeFailing = w.storeFailed + w.unrecorded > 0;
    if (storeFailing)
        pass.storeError = w.storeError;
    if (storeFailing && !storeFailing_)
        deliveries_.dialogs().ShowNotice(
            QStringLiteral(
                "本地数据库MDBfahuo.mdb写不进去，取不了卡密的订单没有发货，下次扫描再试："
                "%1。请关掉占用它的程序，或检查文件夹能否写入。")
                .arg(w.storeError));
    storeFailing_ = storeFailing;
    passes_.append(pass);
    if (passes_.size() > kPassesKept)
        passes_.removeFirst();
    const QString what = newlyPaid ? QStringLiteral("付款消息") : QStringLiteral("上次扫描");
    controls_.SetText(kPassLabel,
                      QStringLiteral("%1 %2 %3").arg(what, pass.time.mid(11), OrderReadText(read)) +
                          (w.storeFailed ? QStringLiteral("，本地数据库写入失败") : QString()) +
                          (w.unconfirmed.isEmpty()
                               ? QString()
                               : QStringLiteral("，交易未确认发货：") + w.unconfirmed.first()));
    if (passDone_)
        passDone_(pass);
    return pass;
}

QList<DeliveryPlan> MonitorCycle::PlanPass(PassRecord* pass) {
    RebuildProductCache();
    const OrderListRead read = orders_.ReadOrderList();
    orderList_ = read.orders;
    QList<DeliveryPlan> plans;
    const QList<qsizetype> matches = MatchOrders();
    for (qsizetype i = 0; i < orderList_.size(); ++i) {
        if (matches[i] < 0)
            continue;
        if (std::optional<DeliveryPlan> plan =
                deliveries_.Plan(orderList_[i], productCache_[matches[i]]))
            plans.append(*plan);
    }
    if (pass) {
        pass->time = FormatDateTime(clock_.Now());
        pass->outcome = OrderReadText(read);
        pass->orders = int(read.orders.size());
        pass->note =
            QStringLiteral("试运行：%1单会发货，没有取卡、发送或写入任何东西").arg(plans.size());
    }
    return plans;
}

int MonitorCycle::ShowStock() {
    lastStockCheckMs_ = clock_.UptimeMs();
    DeliveryJournal& journal = deliveries_.journal();
    const qint64 threshold = journal.StockThreshold();
    int low = 0;
    const QList<StockLine> stock = journal.Stock();
    for (const StockLine& line : stock) {
        if (line.unused < threshold)
            ++low;
    }
    controls_.SetText(kStockLabel, low ? QStringLiteral("库存不足：%1").arg(low) : QString());
    if (stockCounted_)
        stockCounted_(stock, threshold);
    return low;
}

void MonitorCycle::RebuildProductCache() {
    productCache_.clear();
    const int rows = controls_.RowCount(kProductView);
    for (int r = 0; r < rows; ++r) {
        ProductRecord product;
        for (int k = 1; k <= ProductRecord::kFieldCount; ++k)
            product.setField(k, controls_.Cell(kProductView, r, k));
        productCache_.append(product);
        clock_.ProcessEvents();
    }
}

}  // namespace fahuo
