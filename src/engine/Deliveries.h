#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

#include "engine/EngineSeams.h"
#include "engine/FillTemplates.h"
#include "engine/ProductRecord.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/UserDialogs.h"
#include "store/DeliveryJournal.h"
#include "taobao/OrderRecord.h"

namespace fahuo {

// What a delivery works with: the window's settings, the clock, the journal it remembers each
// sub-order in (its keys are taken there), and the peers it sends to. dataDir is where key files
// are written and relative attachment names are read. notices, when set, hears of what the
// seller must look at.
struct DeliveryPeers {
    Controls& controls;
    Clock& clock;
    UserDialogs& dialogs;
    OrderSource& orders;
    DeliveryJournal& journal;
    KeyViews& views;
    MailChannel& mail;
    ChatChannel& chat;
    QString dataDir;
    SellerNotices* notices = nullptr;
};

// What became of one listed sub-order handed to Deliver.
enum class DeliveryResult {
    NotAMethod,     // the product's method is none of the six: nothing done
    NoOrderNumber,  // an order without its number can be neither consigned nor remembered
    StoreFailed,    // its keys or its journal row could not be written: nothing sent
    Delivered,      // delivered for the first time
    Short,          // keys still owed: nothing sent, it waits for stock
    Completed,      // its missing keys came: the delivery went out now
    Listed,         // in the journal already: only its consignment was asked again
    Resumed,        // in the journal already: its unfinished or failed steps ran now
    Conflict,       // the same sub-order with another buyer or title: nothing sent
};

// What the work on the journal's own list did in one pass.
struct DueWork {
    int retried = 0;  // sub-orders whose failed (or unfinished) steps ran again
    int shortOfKeys = 0;
    int failed = 0;     // still failing after this attempt
    int stopped = 0;    // refunded or closed meanwhile: what they owed is not sent
    int unchecked = 0;  // the shop could not say whether they may still get it: next pass
};

// What confirming a whole trade (the open platform's way) came to.
struct TradeShipment {
    enum class Result {
        Shipped,         // confirmed now (or Taobao had it shipped already)
        AlreadyShipped,  // every sub-order's row says so: not asked again
        Off,             // 淘宝发货开关 is off
        NotReady,        // a sub-order has not got its goods: see why
        Failed,          // the platform refused or did not answer: see why
    };
    Result result = Result::NotReady;
    QString why;
};

// What an order would get, without taking, sending or writing anything.
struct DeliveryPlan {
    OrderRecord order;
    QString product;
    QString method;
    bool journaled = false;  // delivered before: these are the goods it got then
    QStringList keys;        // taken before, or those the order would take now
    qint64 keysOwed = 0;
    QString period;
    qint64 days = 0;
    QString start;
    QString end;
    QString subject;
    QString body;
    QString chat;
};

// The six delivery routines over the journal. Each sub-order (order number and order id) takes
// its goods once: the first delivery takes the keys (or works out the account grant), composes
// the mail and chat and writes its journal row in one transaction. Every step then runs once:
// a step that succeeded is never repeated, one that failed is tried again later (after 1, 5, 15
// and 60 minutes, then every 6 hours; after 24 hours the sub-order waits for the seller), also
// once the order has left the list. A sub-order short of keys sends nothing until its keys are
// there. While the shop still lists a sub-order only its consignment is asked for again. Every
// attempt lands in the journal. Every fixed wait is a servicing Delay, so the window never
// freezes.
class Deliveries {
  public:
    explicit Deliveries(DeliveryPeers peers) : p_(std::move(peers)) {}

    // A sub-order on the list just read, with the product its title matched.
    DeliveryResult Deliver(const OrderRecord& order, const ProductRecord& product);
    // What Deliver would do now; nullopt for an order it would not deliver.
    std::optional<DeliveryPlan> Plan(const OrderRecord& order, const ProductRecord& product);

    // A pass begins: the sub-orders it handles are not worked on twice in it.
    void BeginPass() {
        handled_.clear();
        takenFirst_.clear();
    }
    // The journal's own list: sub-orders that wait for keys, steps not run yet (the program
    // ended in the middle), failed steps whose time has come. Those the pass handled are left.
    // A sub-order's product is the first of `products` with its title, else the stored one.
    DueWork RunDue(const ProductCache& products = {});
    // Once when deliveries start: a step the program ended in the middle of is marked. A mail or
    // chat past its point of no return cannot be known to have arrived: it waits for the seller
    // rather than being sent twice. A web-site row is looked for before it is written again.
    int ResumeInterrupted();

    // The open platform ships a whole trade at once: once every sub-order of a trade (all of
    // them listed now) has its row in the journal with all its keys, the trade is confirmed
    // once and each sub-order's row records what came of it.
    TradeShipment ShipTrade(const QList<OrderRecord>& subOrders);
    // A burst of paid orders (the open platform's list or message service): every one of them
    // not in the journal yet takes its goods and gets its row, all in one commit, before any is
    // sent; Deliver then sends each as the first delivery it is. One flush to disk instead of one
    // per order; after a crash either all of them have their goods or none.
    void TakeGoodsFirst(const QList<std::pair<OrderRecord, ProductRecord>>& listed);
    // A sub-order the shop now withholds for good (a refund asked for, a closed trade): what its
    // row still owed (keys, failed or unfinished steps) is not sent; it waits for the seller.
    // True when a row was stopped now.
    bool StopSubOrder(const OrderRecord& order, const QString& why);

    // Sub-orders whose goods reached the buyer since start.
    qint64 SuccessCount() const { return successCount_; }
    // The store's words for the last StoreFailed (or an outcome that could not be recorded).
    QString LastStoreError() const { return lastStoreError_; }
    // Whether a delivery is working on this journal row right now (a button pressed in one of
    // its waits must leave it alone).
    bool Busy(qint64 id) const { return activeId_ == id; }

    // Where the key file of an order goes.
    QString KeyFilePath(const OrderRecord& order) const;
    DeliveryJournal& journal() { return p_.journal; }
    UserDialogs& dialogs() { return p_.dialogs; }
    SellerNotices* notices() { return p_.notices; }

    // The steps of the journal page's buttons, on one journal row. The mail again, to the buyer's
    // address or to the one given (which is then only kept in the history); the chat again; the
    // keys still owed taken (never more) and the delivery finished at once. Each records its
    // outcome and returns the journal entry as it stands afterwards.
    std::optional<JournalEntry> ResendMail(qint64 id, const QString& to = {});
    std::optional<JournalEntry> ResendChat(qint64 id);
    std::optional<JournalEntry> DeliverMissingKeys(qint64 id);

  private:
    enum class Advanced { Done, Short, Failing, Abandoned };

    // Marks the journal row a delivery works on for the length of that work.
    class ActiveRow {
      public:
        ActiveRow(qint64& active, qint64 id) : active_(active), before_(active) { active_ = id; }
        ~ActiveRow() { active_ = before_; }
        ActiveRow(const ActiveRow&) = delete;
        ActiveRow& operator=(const ActiveRow&) = delete;

      private:
        qint64& active_;
        qint64 before_;
    };

    // The journal entry of a first delivery: the order, the product and the goods it earns.
    JournalEntry NewEntry(const OrderRecord& order, const ProductRecord& product) const;
    KeyRequest RequestFor(const JournalEntry& entry) const;
    // The keys text, mail and chat of the entry as the buyer is to get them.
    void Compose(JournalEntry& entry, const ProductRecord* product);
    // Runs what the sub-order still needs. product is the one its title matched this pass, if
    // any; listed tells whether the shop lists it now.
    Advanced Advance(JournalEntry& entry, const ProductRecord* product, bool listed);
    // Takes the keys still owed when the key switch is on; true when the entry has them all.
    bool CompleteKeys(JournalEntry& entry);
    // Whether a key the entry still owes is in stock now (and may be taken).
    bool KeyInStock(const JournalEntry& entry);
    void RefreshKeyView(const JournalEntry& entry);
    FilledTemplates Fill(const OrderRecord& order, const ProductRecord& product,
                         const JournalEntry& entry) const;
    // The attachment of the delivery mail: the product's file, or the key file of a large
    // count-key delivery (written first).
    QString AttachmentOf(const JournalEntry& entry);
    bool RemoteRowStep(JournalEntry& entry, const ProductRecord* product);
    bool MailStep(JournalEntry& entry);
    // One mail of the entry's texts to an address. The delivery's own mail (claimFrom not
    // empty) claims the mail step from one of those states before its end goes out and records
    // its outcome; another address only goes into the history. False when another program took
    // the step.
    bool SendEntryMail(JournalEntry& entry, const QString& to, const QStringList& claimFrom);
    void ConsignmentStep(JournalEntry& entry, bool listed);
    // A wait the web pages and Qianniu need after a step; the open platform has none.
    void FixedWait(int milliseconds);
    bool Stop(JournalEntry& entry, const QString& why);
    bool ChatStep(JournalEntry& entry, bool resend = false);
    void CountStep(JournalEntry& entry);
    // Where the sub-order stands after its steps: done, tried again later, or waiting for the
    // seller.
    // stepsRan: the failed steps ran (else only the consignment did, and their turn stays).
    void Settle(JournalEntry& entry, bool stepsRan);
    void Conflict(JournalEntry& entry, const OrderRecord& order);
    void Attempt(JournalEntry& entry, const QString& step, const StepOutcome& outcome,
                 const QString& to = {});
    void Record(JournalEntry& entry);
    void Tell(SellerEvent event, const QString& subject, const QString& text);
    QString AttachmentPath(const QString& name) const;
    // N >= the trimmed 编辑框_量大生附件 while 选择框_量大生附件 is ticked.
    bool IsLargeDelivery(qint64 keyCount) const;
    bool Ticked(const char16_t* name) const;
    QString Text(const char16_t* name) const;
    QString NowText() const;
    qint64 NowSecs() const;
    // The product of that title as the store holds it now; nullopt when it no longer exists.
    std::optional<ProductRecord> StoredProduct(const QString& title);

    DeliveryPeers p_;
    qint64 successCount_ = 0;
    QString lastStoreError_;
    QSet<qint64> handled_;
    QSet<qint64> takenFirst_;  // rows TakeGoodsFirst wrote, not yet sent by Deliver
    qint64 activeId_ = 0;
};

// The keys as the buyer reads them, one line per key owed (a missing key leaves its line
// without the key): count keys alone, card keys with their period, multi-spec keys with the unit
// price and the period.
QString KeysTextOf(const JournalEntry& entry);

// The order as the journal keeps it, for the steps run without the list.
OrderRecord OrderOf(const JournalEntry& entry);

// How long a sub-order waits before its failed steps run again, after the n-th failure.
qint64 RetryPauseSecs(int failures);

}  // namespace fahuo
