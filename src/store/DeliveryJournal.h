#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "store/JournalEntry.h"
#include "store/KeyRequest.h"
#include "store/LocalStore.h"

namespace fahuo {

// What the journal page's filters ask for; empty texts do not filter.
struct JournalFilter {
    QString orderNumber;
    QString buyer;
    QString product;
    bool problemsOnly = false;
};

// A sub-order as the shop lists it: its order number and order id.
struct SubOrderKey {
    QString orderNumber;
    QString orderId;
    bool operator==(const SubOrderKey&) const = default;
};

// The program's memory of its deliveries, in tables of MDBfahuo.mdb beside the four of the
// store: one row per sub-order with its goods and where each step stands, every attempt of every
// step, and the stock threshold. Taking a sub-order's keys and writing its row happen in one
// transaction, so after a crash either both happened or neither; what decides how many keys to
// take, or whether a step may run, is read inside the write transaction that acts on it, so a
// second program on the same file cannot make a sub-order take keys or send twice.
class DeliveryJournal {
  public:
    static constexpr qint64 kDefaultStockThreshold = 10;

    explicit DeliveryJournal(LocalStore& store) : store_(store) {}

    // Adds the journal's tables to an open store that lacks them (the store's own tables are not
    // touched) and brings an older journal up to date. False when the store cannot take them.
    static bool EnsureTables(LocalStore& store, QString* error = nullptr);
    bool Ready() const;

    // The entry of a sub-order; nullopt when there is none (or the store failed: LastError()).
    std::optional<JournalEntry> Find(const QString& orderNumber, const QString& orderId);
    std::optional<JournalEntry> FindById(qint64 id);
    // Every sub-order of an order number, first delivered first.
    QList<JournalEntry> FindOrder(const QString& orderNumber);

    // The first delivery of a sub-order: takes its keys, lets compose fill in the texts from the
    // keys taken, and writes its row, all or nothing. On success entry.keys holds the keys taken
    // and entry.id the new row. When the sub-order is in the journal already (another program
    // wrote it meanwhile) nothing is taken and `exists` is set.
    StoreResult Start(JournalEntry& entry, const KeyRequest& keys,
                      const std::function<void(JournalEntry&)>& compose = {},
                      bool* exists = nullptr);
    // Takes the keys the row still owes as it stands inside the transaction (never more) and
    // records them, both or neither; entry.keys then holds every key of the row.
    StoreResult TakeMissing(JournalEntry& entry, const KeyRequest& keys);
    // Before the point of no return of a step (the end of a mail, typing a chat, inserting a
    // web-site row): the step's state in the row becomes `claimed` (step::kSending or
    // kPending) only if it still is one of `from` in the store, together with the rest of the
    // entry. Not ok when the store failed; ok with rowsAffected 0 when the step was no longer
    // there to take.
    StoreResult Claim(JournalEntry& entry, const QString& stepName, const QString& claimed,
                      const QStringList& from);
    // Records the steps, the texts, where the sub-order stands and its new attempts (which are
    // then cleared). The keys are never written here: only Start and TakeMissing add them.
    StoreResult Save(JournalEntry& entry);

    // The sub-orders whose consignment was sent (or got no answer) and that the list just read
    // no longer shows are confirmed shipped. Returns how many.
    int ConfirmConsignments(const QList<SubOrderKey>& listed, const QString& now);

    // Sub-orders with work to do now: steps not run yet, keys owed, failed steps whose time has
    // come; oldest first.
    QList<JournalEntry> Due(qint64 nowSecs, int limit);
    // Sub-orders with a step left in the middle of its point of no return.
    QList<JournalEntry> Interrupted();
    // Every attempt of a sub-order's steps, oldest first.
    QList<StepAttempt> History(qint64 id);

    // Newest first, at most limit entries older than beforeId (0: from the newest).
    QList<JournalEntry> List(const JournalFilter& filter, qint64 beforeId, int limit);
    qint64 Count(const JournalFilter& filter);
    // Every entry the filter lets through, oldest first, one at a time; false when the store
    // failed.
    bool ForEach(const JournalFilter& filter, const std::function<void(const JournalEntry&)>& each);

    // Kept as deliveries take keys; counted again only after another change (see StockTally).
    QList<StockLine> Stock();
    qint64 StockThreshold();
    bool SetStockThreshold(qint64 threshold);

    // The keys a request would take now, without taking them.
    QStringList PeekKeys(const KeyRequest& keys);

    LocalStore& store() { return store_; }
    QString LastError() const { return lastError_; }

  private:
    StoreResult Insert(JournalEntry& entry);
    StoreResult WriteSteps(JournalEntry& entry);
    StoreResult WriteKeys(const JournalEntry& entry);
    std::optional<JournalEntry> FindWhere(const QString& where, const QVariantList& values);

    LocalStore& store_;
    QString lastError_;
    mutable bool ready_ = false;  // the tables, once there, stay
};

// A step's outcome in the seller's words ("邮件已发出：…", "淘宝拒绝发货：…"); stepName is one
// of stepname::.
QString StepText(const QString& stepName, const StepOutcome& outcome);
// Where a sub-order stands, in the seller's words.
QString StatusText(const JournalEntry& entry);

}  // namespace fahuo
