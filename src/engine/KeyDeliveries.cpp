// The keys of the three methods that take them from the local store.
#include <QFileInfo>
#include <algorithm>

#include "engine/Deliveries.h"
#include "engine/DeliveryMethod.h"
#include "engine/KeyFile.h"
#include "engine/Signatures.h"
#include "text/TextRules.h"

namespace fahuo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Each missing key still gives its line, so the buyer sees how many are owed; a tier set to
// millions by mistake must not build gigabytes of empty lines, so those stop at a bound.
constexpr qint64 kMaxMissingKeyLines = 10000;

QString KeyLines(const QStringList& keys, qint64 owed, const QString& tail) {
    QString text;
    const qint64 lines = std::min<qint64>(owed, keys.size() + kMaxMissingKeyLines);
    for (qint64 i = 0; i < lines; ++i)
        text += (i < keys.size() ? keys[i] : QString()) + tail + kCrLf;
    return text;
}

}  // namespace

QString KeysTextOf(const JournalEntry& e) {
    if (e.method == method::kDirectCount)
        return KeyLines(e.keys, e.keysOwed, QString());
    if (e.method == method::kCardKeyWithPeriod)
        return KeyLines(e.keys, e.keysOwed,
                        QStringLiteral("；有效期：") + e.period + QStringLiteral("；"));
    if (e.method == method::kMultiSpecCardKeys)
        return KeyLines(e.keys, e.keysOwed,
                        QStringLiteral("；单价：") + e.unitPrice + QStringLiteral("；有效期：") +
                            e.period + QStringLiteral("；"));
    return {};
}

KeyRequest Deliveries::RequestFor(const JournalEntry& entry) const {
    KeyRequest request;
    if (entry.method == method::kDirectCount)
        request.kind = KeyRequest::Kind::CountKeys;
    else if (entry.method == method::kCardKeyWithPeriod ||
             entry.method == method::kMultiSpecCardKeys)
        request.kind = KeyRequest::Kind::CardKeys;
    // Keys are looked up by the order's title, which is the product's.
    request.title = entry.itemTitle;
    request.period = entry.period;
    request.count = entry.KeysMissing();
    return request;
}

bool Deliveries::TakeMissingKeys(JournalEntry& entry) {
    if (entry.KeysMissing() == 0)
        return false;
    const StoreResult taken = p_.journal.TakeMissing(entry, RequestFor(entry));
    if (!taken)
        lastStoreError_ = taken.error;
    return taken && taken.rowsAffected > 0;
}

void Deliveries::RefreshKeyView(const JournalEntry& entry) {
    if (entry.method == method::kDirectCount)
        p_.views.RefreshCountKeyView();
    else if (entry.method == method::kCardKeyWithPeriod ||
             entry.method == method::kMultiSpecCardKeys)
        p_.views.RefreshCardKeyView();
}

QString Deliveries::AttachmentFor(const OrderRecord& order, const ProductRecord& product,
                                  const JournalEntry& entry) {
    QString attachment = AttachmentPath(product.field(ProductRecord::Attachment));
    if (entry.method != method::kDirectCount)
        return attachment;
    // A large delivery also writes its keys to a file, which then goes out as the attachment
    // under the product's attachment name; the test is made again for the mail, with the
    // settings as they are then.
    if (Ticked(u"选择框_发卡开关") && IsLargeDelivery(entry.keysOwed))
        WriteKeyFile(KeyFilePath(order), entry.keysText);
    if (Ticked(u"选择框_发送邮件开关") && IsLargeDelivery(entry.keysOwed)) {
        attachment = KeyFilePath(order);
        if (!QFileInfo::exists(attachment))
            WriteKeyFile(attachment, entry.keysText);
    }
    return attachment;
}

QString Deliveries::JournaledAttachment(const JournalEntry& entry) {
    if (entry.method == method::kDirectCount && IsLargeDelivery(entry.keysOwed)) {
        const QString path = KeyFilePath(OrderOf(entry));
        WriteKeyFile(path, entry.keysText);
        return path;
    }
    return AttachmentPath(entry.mailAttachment);
}

std::optional<JournalEntry> Deliveries::DeliverMissingKeys(const QString& orderNumber) {
    lastStoreError_.clear();
    std::optional<JournalEntry> entry = p_.journal.Find(orderNumber);
    if (!entry)
        return std::nullopt;
    if (!TakeMissingKeys(*entry))
        return entry;  // nothing owed, none in stock, or the store failed (LastStoreError)
    RefreshKeyView(*entry);
    entry->keysText = KeysTextOf(*entry);
    // The mail again with every key the order has now, in the product's words where it still
    // exists.
    bool productFound = false;
    const ProductRecord product = StoredProduct(entry->productTitle, &productFound);
    if (productFound) {
        const FilledTemplates filled = Fill(OrderOf(*entry), product, *entry);
        entry->mailSubject = filled.subject;
        entry->mailBody = filled.body + LongSignature();
        entry->mailAttachment = product.field(ProductRecord::Attachment);
    } else {
        entry->mailBody = entry->keysText + LongSignature();
    }
    if (entry->mailTo.isEmpty())
        entry->mailTo = entry->buyerEmail;
    SendJournaledMail(*entry, JournaledAttachment(*entry));
    Record(*entry);
    return entry;
}

}  // namespace fahuo
