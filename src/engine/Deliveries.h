#pragma once

#include <QString>
#include <QStringList>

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
// order in (its keys are taken there), and the peers it sends to. dataDir is where key files
// are written and relative attachment names are read.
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
};

// What became of one order handed to Deliver.
enum class DeliveryResult {
    NotAMethod,     // the product's method is none of the six: nothing done
    NoOrderNumber,  // an order without its number can be neither consigned nor remembered
    StoreFailed,    // its keys or its journal row could not be written: nothing sent
    Delivered,      // delivered for the first time
    DeliveredAgain  // in the journal already: its steps ran again with the goods it got then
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

// The six delivery routines over the journal. Each order number takes its goods once: the
// first delivery takes the keys (or works out the account grant) and writes the order's journal
// row in one transaction; when the order comes back to the list its steps run again with the
// same goods, taking only keys still owed and writing a web-site row only if none was written.
// A step's failure never stops the next step; every outcome lands in the journal. Every fixed
// wait is a servicing Delay, so the window never freezes.
class Deliveries {
  public:
    explicit Deliveries(DeliveryPeers peers) : p_(std::move(peers)) {}

    DeliveryResult Deliver(const OrderRecord& order, const ProductRecord& product);
    // What Deliver would do now; nullopt for an order it would not deliver.
    std::optional<DeliveryPlan> Plan(const OrderRecord& order, const ProductRecord& product);

    // Orders handed to a delivery since start.
    qint64 SuccessCount() const { return successCount_; }
    // The store's words for the last StoreFailed.
    QString LastStoreError() const { return lastStoreError_; }

    // Where the key file of an order goes.
    QString KeyFilePath(const OrderRecord& order) const;
    DeliveryJournal& journal() { return p_.journal; }
    UserDialogs& dialogs() { return p_.dialogs; }

    // The steps of the journal page's buttons. The mail again, to the buyer's address or to the
    // one given; the chat again; the keys still owed taken (never more) and then mailed. Each
    // records its outcome and returns the journal entry as it stands afterwards.
    std::optional<JournalEntry> ResendMail(const QString& orderNumber, const QString& to = {});
    std::optional<JournalEntry> ResendChat(const QString& orderNumber);
    std::optional<JournalEntry> DeliverMissingKeys(const QString& orderNumber);

  private:
    // The journal entry of a first delivery: the order, the product and the goods it earns.
    JournalEntry NewEntry(const OrderRecord& order, const ProductRecord& product) const;
    KeyRequest RequestFor(const JournalEntry& entry) const;
    // Takes the keys still owed when the key switch is on; true when any were taken.
    bool TakeMissingKeys(JournalEntry& entry);
    void RefreshKeyView(const JournalEntry& entry);
    FilledTemplates Fill(const OrderRecord& order, const ProductRecord& product,
                         const JournalEntry& entry) const;
    // The attachment of a delivery mail: the product's file, or the key file of a large count-key
    // delivery (written first).
    QString AttachmentFor(const OrderRecord& order, const ProductRecord& product,
                          const JournalEntry& entry);
    // The same for a mail sent again from the journal.
    QString JournaledAttachment(const JournalEntry& entry);
    void RemoteRowStep(JournalEntry& entry, const ProductRecord& product);
    void MailStep(JournalEntry& entry, const OrderRecord& order, const ProductRecord& product,
                  const FilledTemplates& filled, const QString& attachmentFile);
    void SendJournaledMail(JournalEntry& entry, const QString& attachmentFile);
    void ShipmentStep(JournalEntry& entry, const OrderRecord& order);
    void ChatStep(JournalEntry& entry, const OrderRecord& order, const FilledTemplates& filled);
    void CountStep(const OrderRecord& order);
    void Record(const JournalEntry& entry);
    QString AttachmentPath(const QString& name) const;
    // N >= the trimmed 编辑框_量大生附件 while 选择框_量大生附件 is ticked.
    bool IsLargeDelivery(qint64 keyCount) const;
    bool Ticked(const char16_t* name) const;
    QString Text(const char16_t* name) const;
    QString NowText() const;
    // The product of that title as the store holds it now; found tells whether it still exists.
    ProductRecord StoredProduct(const QString& title, bool* found = nullptr);

    DeliveryPeers p_;
    qint64 successCount_ = 0;
    QString lastStoreError_;
};

// The keys as the buyer reads them, one line per key owed (a missing key leaves its line
// without the key): count keys alone, card keys with their period, multi-spec keys with the unit
// price and the period.
QString KeysTextOf(const JournalEntry& entry);

// The order as the journal keeps it, for the steps a seller starts by hand.
OrderRecord OrderOf(const JournalEntry& entry);

}  // namespace fahuo
