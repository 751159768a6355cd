// The keys of the three methods that take them from the local store.
#include <QDir>
#include <algorithm>

#include "engine/Deliveries.h"
#include "engine/DeliveryMethod.h"
#include "engine/KeyFile.h"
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

bool IsKeyMethod(const QString& m) {
    return m == method::kDirectCount || m == method::kCardKeyWithPeriod ||
           m == method::kMultiSpecCardKeys;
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

bool Deliveries::KeyInStock(const JournalEntry& entry) {
    if (!Ticked(u"选择框_发卡开关"))
        return false;
    KeyRequest one = RequestFor(entry);
    one.count = std::min<qint64>(one.count, 1);
    return !p_.journal.PeekKeys(one).isEmpty();
}

bool Deliveries::CompleteKeys(JournalEntry& entry) {
    // With the key switch off no key is taken, not even one still owed.
    if (!Ticked(u"选择框_发卡开关") || !IsKeyMethod(entry.method))
        return entry.KeysMissing() == 0;
    const qsizetype before = entry.keys.size();
    const StoreResult taken = p_.journal.TakeMissing(entry, RequestFor(entry));
    if (!taken)
        lastStoreError_ = taken.error;
    if (entry.keys.size() > before) {
        RefreshKeyView(entry);
        Attempt(entry, stepname::kKeys,
                {step::kSent, QStringLiteral("补上%1个卡密").arg(entry.keys.size() - before)});
    }
    return entry.KeysMissing() == 0;
}

void Deliveries::RefreshKeyView(const JournalEntry& entry) {
    if (entry.method == method::kDirectCount)
        p_.views.RefreshCountKeyView();
    else if (entry.method == method::kCardKeyWithPeriod ||
             entry.method == method::kMultiSpecCardKeys)
        p_.views.RefreshCardKeyView();
}

QString Deliveries::KeyFilePath(const OrderRecord& order) const {
    const QString name = KeyFileName(order.orderNumber, order.buyerNick);
    return p_.dataDir.isEmpty() ? name : QDir(p_.dataDir).filePath(name);
}

// A large count-key delivery also writes its keys to a file, which goes out as the attachment
// under the product's attachment name; the test is made with the settings as they are then.
QString Deliveries::AttachmentOf(const JournalEntry& entry) {
    if (entry.method == method::kDirectCount && IsLargeDelivery(entry.keysOwed)) {
        const QString path = KeyFilePath(OrderOf(entry));
        WriteKeyFile(path, entry.keysText);
        return path;
    }
    return AttachmentPath(entry.mailAttachment);
}

std::optional<JournalEntry> Deliveries::DeliverMissingKeys(qint64 id) {
    lastStoreError_.clear();
    std::optional<JournalEntry> entry = p_.journal.FindById(id);
    if (!entry || Busy(id) || entry->KeysMissing() == 0)
        return entry;
    handled_.insert(id);
    // The rest of the delivery follows at once, as the cycle would do at its next pass.
    Advance(*entry, nullptr, false);
    return p_.journal.FindById(id).value_or(*entry);
}

}  // namespace fahuo
