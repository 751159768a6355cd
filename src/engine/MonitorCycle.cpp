#include "engine/MonitorCycle.h"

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
    clock_.Delay(500);
    orders_.RefreshBrowser();
    clock_.Delay(1000);
    OrderListRead read = orders_.ReadOrderList();
    orderList_ = read.orders;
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
    int confirmed = 0;
    // Only a list that was really read tells which sub-orders have left it.
    if (ListWasRead(read.state)) {
        QList<SubOrderKey> listed;
        for (const OrderRecord& o : read.orders)
            listed.append({o.orderNumber, o.orderId});
        confirmed = journal.ConfirmConsignments(listed, FormatDateTime(clock_.Now()));
    }

    int delivered = 0, listedAgain = 0, resumed = 0, completed = 0, shortOfKeys = 0, conflicts = 0,
        unnumbered = 0, storeFailed = 0, unmatched = 0, unrecorded = 0;
    QString storeError;
    QList<OrderRecord> unmatchedOrders;
    const QList<qsizetype> matches = MatchOrders();
    for (qsizetype i = 0; i < matches.size() && !stopping_; ++i) {
        // Copies: a window event inside a delivery's waits must not pull the records away.
        const OrderRecord order = orderList_[i];
        const qsizetype matched = matches[i];
        if (matched < 0) {
            ++unmatched;
            unmatchedOrders.append(order);
        } else {
            const ProductRecord product = productCache_[matched];
            const DeliveryResult result = deliveries_.Deliver(order, product);
            // Sent, but its outcome could not be written down: the seller must hear of it.
            if (result != DeliveryResult::StoreFailed && !deliveries_.LastStoreError().isEmpty()) {
                ++unrecorded;
                storeError = deliveries_.LastStoreError();
            }
            switch (result) {
                case DeliveryResult::Delivered:
                    ++delivered;
                    break;
                case DeliveryResult::Listed:
                    ++listedAgain;
                    break;
                case DeliveryResult::Resumed:
                    ++resumed;
                    break;
                case DeliveryResult::Completed:
                    ++completed;
                    break;
                case DeliveryResult::Short:
                    ++shortOfKeys;
                    break;
                case DeliveryResult::Conflict:
                    ++conflicts;
                    break;
                case DeliveryResult::NoOrderNumber:
                    ++unnumbered;
                    break;
                case DeliveryResult::StoreFailed:
                    ++storeFailed;
                    storeError = deliveries_.LastStoreError();
                    break;
                case DeliveryResult::NotAMethod:
                    ++unmatched;
                    unmatchedOrders.append(order);
                    break;
            }
        }
        clock_.ProcessEvents();
    }
    // The journal's own list: failed steps whose time has come, steps left unfinished.
    const DueWork due =
        stopping_ || !journal.Ready() ? DueWork{} : deliveries_.RunDue(productCache_);

    PassRecord pass;
    pass.time = FormatDateTime(clock_.Now());
    pass.outcome = OrderReadText(read);
    pass.orders = int(read.orders.size());
    pass.read = read.state;
    pass.unmatched = unmatchedOrders;
    QStringList did;
    if (delivered)
        did.append(QStringLiteral("新发货%1单").arg(delivered));
    if (completed)
        did.append(QStringLiteral("补发缺货%1单").arg(completed));
    if (listedAgain)
        did.append(QStringLiteral("仍在列表里%1单（只再次确认发货）").arg(listedAgain));
    if (resumed + due.retried)
        did.append(QStringLiteral("接着发货或重试%1单").arg(resumed + due.retried));
    if (confirmed)
        did.append(QStringLiteral("确认已发货%1单").arg(confirmed));
    if (shortOfKeys + due.shortOfKeys)
        did.append(QStringLiteral("缺货%1单，等补货").arg(shortOfKeys + due.shortOfKeys));
    if (conflicts)
        did.append(QStringLiteral("订单信息对不上%1单，没有发货").arg(conflicts));
    if (unmatched)
        did.append(QStringLiteral("没有对应产品%1单").arg(unmatched));
    if (unnumbered)
        did.append(QStringLiteral("没有订单编号%1单，无法发货").arg(unnumbered));
    if (storeFailed)
        did.append(QStringLiteral("本地数据库写入失败%1单，未发货，下次扫描再试（%2）")
                       .arg(storeFailed)
                       .arg(storeError));
    if (unrecorded)
        did.append(
            QStringLiteral("%1单发送时写本地数据库出错（%2）").arg(unrecorded).arg(storeError));
    if (read.state == OrderPageState::ReadFailed && !read.error.isEmpty())
        did.append(read.error);
    pass.note = did.isEmpty() ? QStringLiteral("没有要发的订单") : did.join(QStringLiteral("；"));
    // Told once when the store starts failing, not at every pass while it goes on.
    const bool storeFailing = storeFailed + unrecorded > 0;
    if (storeFailing)
        pass.storeError = storeError;
    if (storeFailing && !storeFailing_)
        deliveries_.dialogs().ShowNotice(
            QStringLiteral(
                "本地数据库MDBfahuo.mdb写不进去，取不了卡密的订单没有发货，下次扫描再试："
                "%1。请关掉占用它的程序，或检查文件夹能否写入。")
                .arg(storeError));
    storeFailing_ = storeFailing;
    passes_.append(pass);
    if (passes_.size() > kPassesKept)
        passes_.removeFirst();
    controls_.SetText(kPassLabel,
                      QStringLiteral("上次扫描 %1 %2").arg(pass.time.mid(11), pass.outcome) +
                          (storeFailed ? QStringLiteral("，本地数据库写入失败") : QString()));
    // The stock is counted after a pass that took keys, and otherwise once a minute: a short
    // interval must not turn the counting into the cycle's main work.
    if (delivered + completed + resumed > 0 || lastStockCheckMs_ < 0 ||
        clock_.UptimeMs() - lastStockCheckMs_ >= 60000)
        ShowStock();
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

void MonitorCycle::PauseAfterPass() {
    const qint64 pause = TextToInteger(controls_.Text(QStringLiteral("编辑框_发后延迟")));
    clock_.Delay(int(std::clamp<qint64>(pause, 0, std::numeric_limits<int>::max())));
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
