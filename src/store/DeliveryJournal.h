#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "store/KeyRequest.h"
#include "store/LocalStore.h"

namespace fahuo {

// The outcome of one step of a delivery: a state word (see step:: below) and, where there is
// one, the reason or the answer in words (the mail client's error, Taobao's answer page, why the
// chat was not typed, the MySQL server's error).
struct StepOutcome {
    QString state;
    QString detail;
    bool operator==(const StepOutcome&) const = default;
};

// The state words of the steps, as the journal stores them and `fahuo-cli journal` prints them.
namespace step {
inline const QString kNotYet = QStringLiteral("");        // the step has not run for this order
inline const QString kOff = QStringLiteral("off");        // its switch was off
inline const QString kSent = QStringLiteral("sent");      // mail accepted; consignment answered
inline const QString kFailed = QStringLiteral("failed");  // see the detail
inline const QString kNoMailbox = QStringLiteral("no-mailbox");
inline const QString kConfirmed = QStringLiteral("confirmed");  // the order left the list after it
inline const QString kTyped = QStringLiteral("typed");          // the chat text went in
inline const QString kWritten = QStringLiteral("written");      // the seller's MySQL took the row
inline const QString kPending = QStringLiteral("pending");      // the row is being written
inline const QString kNone = QStringLiteral("none");            // the method writes no row
}  // namespace step

// What the program did for one order, by its order number: the order as read, the goods exactly
// as delivered, and the outcome of every step of the last attempt.
struct JournalEntry {
    qint64 id = 0;

    QString orderNumber;
    QString orderId;
    QString buyerNick;
    QString buyerEmail;
    QString itemTitle;
    QString unitPrice;
    qint64 quantity = 0;
    QString amount;

    QString productTitle;
    QString method;

    // The goods: the keys taken (in the order taken) of the number owed, the card period, the
    // keys as the buyer was sent them; or the account grant of a web-site method.
    QStringList keys;
    qint64 keysOwed = 0;
    QString period;
    QString keysText;
    qint64 days = 0;
    QString start;
    QString end;
    QString bought;
    QString given;
    QString kind;

    StepOutcome mail;
    StepOutcome consignment;
    StepOutcome chat;
    StepOutcome remoteRow;
    QString mailTo;
    QString mailSubject;
    QString mailBody;
    QString mailAttachment;
    QString chatText;  // the chat text as last typed (or tried)

    QString firstDelivered;  // "yyyy-MM-dd HH:mm:ss"
    QString lastAttempt;
    int attempts = 0;

    qint64 KeysMissing() const { return keysOwed > keys.size() ? keysOwed - keys.size() : 0; }
    // A key still owed, or a step that failed; an order whose consignment was sent and that
    // nevertheless came back to the list counts too.
    bool HasProblem() const;
};

// What the journal page's filters ask for; empty texts do not filter.
struct JournalFilter {
    QString orderNumber;
    QString buyer;
    QString product;
    bool problemsOnly = false;
};

// The unused keys of one product (and period, for card keys).
struct StockLine {
    QString product;
    QString method;
    QString period;  // empty for count keys
    qint64 unused = 0;
};

// The program's memory of its deliveries, in tables of MDBfahuo.mdb beside the four of the
// store: 发货记录 (one row per order number) and 设置 (the stock threshold). Taking an order's keys
// and writing its row happen in one transaction, so after a crash either both happened or neither,
// and an order number in the journal never takes keys again except those still owed.
class DeliveryJournal {
  public:
    static constexpr qint64 kDefaultStockThreshold = 10;

    explicit DeliveryJournal(LocalStore& store) : store_(store) {}

    // Adds the journal's tables to an open store that lacks them; the store's own tables are not
    // touched. False when the store cannot take them (read-only, not open).
    static bool EnsureTables(LocalStore& store, QString* error = nullptr);
    bool Ready() const;

    // The entry of an order number; nullopt when there is none (or the store failed: see
    // LastError()).
    std::optional<JournalEntry> Find(const QString& orderNumber);

    // The first delivery of an order: takes its keys and writes its row, both or neither. On
    // success entry.keys holds the keys taken and entry.id the new row.
    StoreResult Start(JournalEntry& entry, const KeyRequest& keys);
    // Takes keys still owed (never more than request.count) and records them, both or neither.
    StoreResult TakeMissing(JournalEntry& entry, const KeyRequest& keys);
    // Records the steps, the mail as sent, the attempts and the keys text of an entry.
    StoreResult Save(const JournalEntry& entry);

    // The orders whose consignment was sent and that the list just read no longer shows are
    // confirmed shipped. Returns how many.
    int ConfirmConsignments(const QStringList& listedOrderNumbers);

    // Newest first, at most limit entries older than beforeId (0: from the newest).
    QList<JournalEntry> List(const JournalFilter& filter, qint64 beforeId, int limit);
    qint64 Count(const JournalFilter& filter);

    QList<StockLine> Stock();
    qint64 StockThreshold();
    bool SetStockThreshold(qint64 threshold);

    // The keys a request would take now, without taking them.
    QStringList PeekKeys(const KeyRequest& keys);

    LocalStore& store() { return store_; }
    QString LastError() const { return lastError_; }

  private:
    StoreResult Write(const JournalEntry& entry, bool insert, qint64* insertedId = nullptr);

    LocalStore& store_;
    QString lastError_;
    mutable bool ready_ = false;  // the tables, once there, stay
    bool persistentJournal_ = false;
};

// The text the journal page shows for a step's outcome.
QString StepText(const StepOutcome& outcome);

}  // namespace fahuo
