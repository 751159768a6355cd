#pragma once

#include <functional>

#include "engine/Deliveries.h"
#include "engine/EngineSeams.h"
#include "engine/ProductRecord.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "taobao/OrderRecord.h"

namespace fahuo {

// What one pass of the monitor cycle did.
struct PassRecord {
    QString time;     // "yyyy-MM-dd HH:mm:ss"
    QString outcome;  // what reading the order list gave, as the status strip says it
    int orders = 0;
    QString note;  // what the pass did, in a line
    // A pull of the open platform's message service between two reads of the list.
    bool newlyPaid = false;
    OrderPageState read = OrderPageState::ReadFailed;
    QList<OrderRecord> unmatched;  // listed orders whose title matches no product
    QString storeError;            // the store could not be written in this pass: why
};

// The unattended loop the start button sets going: snapshot the products, keep the web login
// alive, read the paid orders, hand each to the delivery of the first product with its exact
// title, pause, and again. Only the program's end stops it. Each pass confirms in the journal
// the consignments of orders that have left the list, and leaves a line in the pass log (the
// last passes since start) and in the status strip saying what reading the list gave and what
// the pass did. With the open platform the pause pulls the message service every few seconds,
// and a paid trade it announces is delivered at once.
class MonitorCycle {
  public:
    MonitorCycle(Controls& controls, Clock& clock, OrderSource& orders, Deliveries& deliveries);

    // 按钮_开始: disables the button, shows "工作中" and runs the cycle until the program ends.
    void StartClicked();
    // Passes one after another, a loop (never a call of itself), until RequestStop.
    void RunMonitorCycle();
    // One pass without the pause that follows it; what it did.
    PassRecord RunPass();
    // The same pass taking, sending and writing nothing: what each listed order would get.
    QList<DeliveryPlan> PlanPass(PassRecord* pass = nullptr);
    // The pause after a pass: 编辑框_发后延迟 as read now; 0 or letters mean none. With the open
    // platform the message service is pulled every kNewlyPaidPullMs meanwhile.
    void PauseAfterPass();
    // One pull of the message service: delivers the trades it announces. True when it brought
    // any (another pull may find more).
    bool PullNewlyPaid();
    static constexpr int kNewlyPaidPullMs = 2000;
    void RebuildProductCache();
    // The stock lines below the threshold, shown in the status strip; how many.
    int ShowStock();

    // Set by the window when the program ends: the cycle returns at its next step.
    void RequestStop() { stopping_ = true; }
    bool Running() const { return running_; }

    // Told after every pass (and every pull of the message service that did something) what it did,
    // and after every count of the stock each line with the threshold: the window and the
    // notifications to the seller follow the cycle through these.
    void SetPassDone(std::function<void(const PassRecord&)> done) { passDone_ = std::move(done); }
    void SetStockCounted(std::function<void(const QList<StockLine>&, qint64 threshold)> counted) {
        stockCounted_ = std::move(counted);
    }

    static constexpr int kPassesKept = 500;
    // The last passes, oldest first.
    const QList<PassRecord>& passes() const { return passes_; }

    const ProductCache& productCache() const { return productCache_; }
    const OrderList& orderList() const { return orderList_; }

  private:
    // What a pass (or a pull of the message service) did, counted for its line in the pass log.
    struct Work {
        int confirmed = 0;
        int delivered = 0, listedAgain = 0, resumed = 0, completed = 0, shortOfKeys = 0,
            conflicts = 0, unnumbered = 0, storeFailed = 0, unmatched = 0, unrecorded = 0;
        QString storeError;
        QList<OrderRecord> unmatchedOrders;  // listed orders whose title matches no product
        // The open platform's whole trades.
        int tradesShipped = 0;
        int tradesFailed = 0;
        QString shipError;
        QStringList unconfirmed;  // "交易N（why）"
        int withheld = 0;         // sub-orders refunded or closed, not delivered
        int stopped = 0;          // journal rows whose sub-order was refunded or closed meanwhile
        // Trades whose sub-orders are all in the journal (or were decided on).
        QStringList handled;
    };

    // The orders of the list just read, each with the product it matches (or -1).
    QList<qsizetype> MatchOrders();
    OrderListRead ReadOrders();
    // Delivers the orders of the read (in orderList_) and, with the open platform, then confirms
    // each trade whose sub-orders all got their goods and stops what withheld sub-orders still
    // owed.
    void DeliverListed(const OrderListRead& read, Work& work);
    void ShipTrade(const QString& orderNumber, const QList<qsizetype>& subOrders,
                   const QList<qsizetype>& matches, const QList<DeliveryResult>& results,
                   const QList<WithheldOrder>& withheld, Work& work);
    // Writes what a pass or a pull did into the pass log and the status strip.
    PassRecord Log(const OrderListRead& read, const Work& work, const DueWork& due, bool newlyPaid);
    // An open platform that no longer takes the session key is told once, when it happens.
    void FollowAuthorisation(const OrderListRead& read);

    Controls& controls_;
    Clock& clock_;
    OrderSource& orders_;
    Deliveries& deliveries_;
    ProductCache productCache_;
    OrderList orderList_;
    QList<PassRecord> passes_;
    qint64 lastStockCheckMs_ = -1;
    bool storeFailing_ = false;  // the last pass could not write the store
    bool authorisationLost_ = false;
    bool resumed_ = false;  // steps cut short by an earlier end of the program are marked
    bool running_ = false;
    bool stopping_ = false;
    std::function<void(const PassRecord&)> passDone_;
    std::function<void(const QList<StockLine>&, qint64)> stockCounted_;
};

// What reading the order list gave, as the status strip and the pass log say it.
QString OrderReadText(const OrderListRead& read);

}  // namespace fahuo
