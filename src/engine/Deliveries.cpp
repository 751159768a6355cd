#include "engine/Deliveries.h"

#include <QDir>

#include "engine/DeliveryMethod.h"
#include "engine/KeyFile.h"
#include "engine/PriceTiers.h"
#include "engine/Signatures.h"
#include "text/DateTimeText.h"
#include "text/TextRules.h"

namespace fahuo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool IsCardMethod(const QString& m) {
    return m == method::kCardKeyWithPeriod || m == method::kMultiSpecCardKeys;
}

bool IsWebsiteMethod(const QString& m) {
    return m == method::kTimedAccount || m == method::kCountedOrder;
}

// Card keys go with a shorter, servicing pause after the chat.
int ChatWaitMs(const QString& m) {
    return IsCardMethod(m) ? 1000 : 5000;
}

}  // namespace

OrderRecord OrderOf(const JournalEntry& e) {
    OrderRecord o;
    o.itemTitle = e.itemTitle;
    o.buyerNick = e.buyerNick;
    o.buyerEmail = e.buyerEmail;
    o.orderNumber = e.orderNumber;
    o.unitPrice = e.unitPrice;
    o.quantity = e.quantity;
    o.amount = e.amount;
    o.orderId = e.orderId;
    return o;
}

DeliveryResult Deliveries::Deliver(const OrderRecord& order, const ProductRecord& product) {
    if (!DeliveryMethods().contains(product.method()))
        return DeliveryResult::NotAMethod;
    if (order.orderNumber.isEmpty())
        return DeliveryResult::NoOrderNumber;
    lastStoreError_.clear();

    JournalEntry entry;
    DeliveryResult result = DeliveryResult::Delivered;
    if (std::optional<JournalEntry> found = p_.journal.Find(order.orderNumber)) {
        // Back on the list: the same goods again, only keys still owed are taken.
        entry = *found;
        result = DeliveryResult::DeliveredAgain;
        ++entry.attempts;
        entry.lastAttempt = NowText();
        if (Ticked(u"选择框_发卡开关") && TakeMissingKeys(entry))
            RefreshKeyView(entry);
    } else {
        if (!p_.journal.LastError().isEmpty() || !p_.journal.Ready()) {
            lastStoreError_ = p_.journal.LastError().isEmpty()
                                  ? QStringLiteral("发货记录表无法使用（数据库只读？）")
                                  : p_.journal.LastError();
            return DeliveryResult::StoreFailed;
        }
        entry = NewEntry(order, product);
        const StoreResult started = p_.journal.Start(entry, RequestFor(entry));
        if (!started) {
            // Nothing was taken and nothing is sent: the order stays listed for the next pass.
            lastStoreError_ = started.error;
            return DeliveryResult::StoreFailed;
        }
        // The seller sees the stock left whenever a key method ran with its switch on.
        if (Ticked(u"选择框_发卡开关"))
            RefreshKeyView(entry);
    }

    entry.keysText = KeysTextOf(entry);
    const QString attachment = AttachmentFor(order, product, entry);
    const FilledTemplates filled = Fill(order, product, entry);
    RemoteRowStep(entry, product);
    MailStep(entry, order, product, filled, attachment);
    ShipmentStep(entry, order);
    ChatStep(entry, order, filled);
    CountStep(order);
    Record(entry);
    return result;
}

std::optional<DeliveryPlan> Deliveries::Plan(const OrderRecord& order,
                                             const ProductRecord& product) {
    if (!DeliveryMethods().contains(product.method()) || order.orderNumber.isEmpty())
        return std::nullopt;
    DeliveryPlan plan;
    JournalEntry entry;
    if (std::optional<JournalEntry> found = p_.journal.Find(order.orderNumber)) {
        entry = *found;
        plan.journaled = true;
    } else {
        entry = NewEntry(order, product);
    }
    if (!plan.journaled || Ticked(u"选择框_发卡开关"))
        entry.keys += p_.journal.PeekKeys(RequestFor(entry));
    entry.keysText = KeysTextOf(entry);
    const FilledTemplates filled = Fill(order, product, entry);
    plan.order = order;
    plan.product = product.title();
    plan.method = entry.method;
    plan.keys = entry.keys;
    plan.keysOwed = entry.keysOwed;
    plan.period = entry.period;
    plan.days = entry.days;
    plan.start = entry.start;
    plan.end = entry.end;
    plan.subject = filled.subject;
    plan.body = filled.body + LongSignature();
    plan.chat = kCrLf + kCrLf + filled.chat + ShortSignature();
    return plan;
}

JournalEntry Deliveries::NewEntry(const OrderRecord& order, const ProductRecord& product) const {
    JournalEntry e;
    e.orderNumber = order.orderNumber;
    e.orderId = order.orderId;
    e.buyerNick = order.buyerNick;
    e.buyerEmail = order.buyerEmail;
    e.itemTitle = order.itemTitle;
    e.unitPrice = order.unitPrice;
    e.quantity = order.quantity;
    e.amount = order.amount;
    e.productTitle = product.title();
    e.method = product.method();
    e.firstDelivered = e.lastAttempt = NowText();
    e.attempts = 1;
    e.remoteRow.state = IsWebsiteMethod(e.method) ? step::kNotYet : step::kNone;

    const bool keysOn = Ticked(u"选择框_发卡开关");
    if (e.method == method::kDirectCount && keysOn) {
        e.keysOwed = std::max<qint64>(0, KeyCountForOrder(order, product));
    } else if (e.method == method::kCardKeyWithPeriod && keysOn) {
        // One key whatever the quantity: the period is bought by the whole amount.
        e.period = CardPeriodByAmount(order, product);
        e.keysOwed = 1;
    } else if (e.method == method::kMultiSpecCardKeys && keysOn) {
        e.period = CardPeriodByUnitPrice(order, product);
        e.keysOwed = std::max<qint64>(0, order.quantity);
    } else if (IsWebsiteMethod(e.method)) {
        const TimedGrantResult grant = TimedGrant(order, product, p_.clock.Now());
        e.days = grant.days;
        e.start = FormatDateTime(grant.start);
        e.end = FormatDateTime(grant.end);
        if (e.method == method::kCountedOrder) {
            e.bought = grant.bought;
            e.given = grant.given;
            e.kind = grant.kind;
        }
    }
    return e;
}

FilledTemplates Deliveries::Fill(const OrderRecord& order, const ProductRecord& product,
                                 const JournalEntry& entry) const {
    TemplateValues v;
    v.bianhao = order.orderNumber;
    v.buyWang = order.buyerNick;
    v.canpin = order.itemTitle;
    v.xiazai = product.field(ProductRecord::Download);
    v.fujian = product.field(ProductRecord::Attachment);
    v.myWang = Text(u"编辑框_卖家旺旺");
    // Count keys fill the "Q" placeholders, card keys the "kami" ones.
    if (entry.method == method::kDirectCount)
        v.Q = entry.keysText;
    else if (IsCardMethod(entry.method))
        v.kami = entry.keysText;
    return FillTemplates(v, product.field(ProductRecord::ChatTemplate),
                         product.field(ProductRecord::MailSubject),
                         product.field(ProductRecord::MailBody));
}

void Deliveries::MailStep(JournalEntry& entry, const OrderRecord& order,
                          const ProductRecord& product, const FilledTemplates& filled,
                          const QString& attachmentFile) {
    if (!Ticked(u"选择框_发送邮件开关")) {
        entry.mail = {step::kOff, {}};
        return;
    }
    entry.mailTo = order.buyerEmail;
    entry.mailSubject = filled.subject;
    entry.mailBody = filled.body + LongSignature();
    entry.mailAttachment = product.field(ProductRecord::Attachment);
    SendJournaledMail(entry, attachmentFile);
}

void Deliveries::SendJournaledMail(JournalEntry& entry, const QString& attachmentFile) {
    // With no sending mailbox there is nothing to send through; the wait stays.
    if (const auto mailbox = p_.mail.PickSendingMailbox()) {
        DeliveryMail mail;
        mail.from = *mailbox;
        mail.subject = entry.mailSubject;
        mail.body = entry.mailBody;
        mail.attachmentName = entry.mailAttachment;
        mail.attachmentFile = attachmentFile;
        mail.recipient = entry.mailTo;
        mail.replyWait = Text(u"编辑框_发件箱延时");
        QString error;
        if (p_.mail.SendMail(mail, &error))
            entry.mail = {step::kSent,
                          QStringLiteral("由 %1 发往 %2").arg(mailbox->address, entry.mailTo)};
        else
            entry.mail = {step::kFailed,
                          error.isEmpty() ? QStringLiteral("邮件服务器没有接受") : error};
    } else {
        entry.mail = {step::kNoMailbox, {}};
    }
    p_.clock.Delay(2000);
}

void Deliveries::ShipmentStep(JournalEntry& entry, const OrderRecord& order) {
    if (!Ticked(u"选择框_淘宝发货开关")) {
        // A consignment confirmed at an earlier attempt stays confirmed.
        if (entry.consignment.state != step::kConfirmed)
            entry.consignment = {step::kOff, {}};
        return;
    }
    const ConsignmentReply reply = p_.orders.ConfirmShipment(order);
    entry.consignment = {reply.answered ? step::kSent : step::kFailed, reply.text};
    p_.clock.Delay(2000);
}

void Deliveries::ChatStep(JournalEntry& entry, const OrderRecord& order,
                          const FilledTemplates& filled) {
    if (!Ticked(u"选择框_发千牛消息开关")) {
        entry.chat = {step::kOff, {}};
        return;
    }
    entry.chatText = kCrLf + kCrLf + filled.chat + ShortSignature();
    QString why;
    const bool typed = p_.chat.SendChatMessage(RemoveAllSpaces(Text(u"编辑框_卖家旺旺")),
                                               RemoveAllSpaces(order.buyerNick), entry.chatText,
                                               Trim(p_.chat.WwcmdPath()), &why);
    entry.chat = typed ? StepOutcome{step::kTyped, {}} : StepOutcome{step::kFailed, why};
    p_.clock.Delay(ChatWaitMs(entry.method));
}

void Deliveries::CountStep(const OrderRecord& order) {
    ++successCount_;
    p_.controls.SetText(QStringLiteral("标签_成功次数"), NumberToText(successCount_));
    const qint64 total = TextToInteger(Text(u"标签_总金额")) + TextToInteger(order.amount);
    p_.controls.SetText(QStringLiteral("标签_总金额"), NumberToText(total));
}

void Deliveries::Record(const JournalEntry& entry) {
    const StoreResult saved = p_.journal.Save(entry);
    if (!saved)
        lastStoreError_ = saved.error;
}

std::optional<JournalEntry> Deliveries::ResendMail(const QString& orderNumber, const QString& to) {
    lastStoreError_.clear();
    std::optional<JournalEntry> entry = p_.journal.Find(orderNumber);
    if (!entry)
        return std::nullopt;
    if (entry->mailSubject.isEmpty() && entry->mailBody.isEmpty()) {
        // The mail was never composed (its switch was off): compose it from the product now.
        const ProductRecord product = StoredProduct(entry->productTitle);
        const FilledTemplates filled = Fill(OrderOf(*entry), product, *entry);
        entry->mailSubject = filled.subject;
        entry->mailBody = filled.body + LongSignature();
        entry->mailAttachment = product.field(ProductRecord::Attachment);
    }
    entry->mailTo = to.trimmed().isEmpty() ? entry->buyerEmail : to.trimmed();
    SendJournaledMail(*entry, JournaledAttachment(*entry));
    Record(*entry);
    return entry;
}

std::optional<JournalEntry> Deliveries::ResendChat(const QString& orderNumber) {
    lastStoreError_.clear();
    std::optional<JournalEntry> entry = p_.journal.Find(orderNumber);
    if (!entry)
        return std::nullopt;
    if (entry->chatText.isEmpty()) {
        const ProductRecord product = StoredProduct(entry->productTitle);
        entry->chatText =
            kCrLf + kCrLf + Fill(OrderOf(*entry), product, *entry).chat + ShortSignature();
    }
    QString why;
    const bool typed = p_.chat.SendChatMessage(RemoveAllSpaces(Text(u"编辑框_卖家旺旺")),
                                               RemoveAllSpaces(entry->buyerNick), entry->chatText,
                                               Trim(p_.chat.WwcmdPath()), &why);
    entry->chat = typed ? StepOutcome{step::kTyped, {}} : StepOutcome{step::kFailed, why};
    Record(*entry);
    return entry;
}

QString Deliveries::AttachmentPath(const QString& name) const {
    if (name.isEmpty() || p_.dataDir.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QDir(p_.dataDir).filePath(name);
}

QString Deliveries::KeyFilePath(const OrderRecord& order) const {
    const QString name = KeyFileName(order.orderNumber, order.buyerNick);
    return p_.dataDir.isEmpty() ? name : QDir(p_.dataDir).filePath(name);
}

bool Deliveries::IsLargeDelivery(qint64 keyCount) const {
    return Ticked(u"选择框_量大生附件") &&
           keyCount >= TextToInteger(Trim(Text(u"编辑框_量大生附件")));
}

bool Deliveries::Ticked(const char16_t* name) const {
    return p_.controls.Ticked(QString::fromUtf16(name));
}

QString Deliveries::Text(const char16_t* name) const {
    return p_.controls.Text(QString::fromUtf16(name));
}

ProductRecord Deliveries::StoredProduct(const QString& title, bool* found) {
    const std::optional<QStringList> fields = p_.journal.store().ReadProduct(title);
    if (found)
        *found = fields.has_value();
    ProductRecord product;
    for (int k = 1; fields && k <= ProductRecord::kFieldCount; ++k)
        product.setField(k, fields->value(k - 1));
    return product;
}

QString Deliveries::NowText() const {
    return FormatDateTime(p_.clock.Now());
}

}  // namespace fahuo
