// The steps every delivery shares once its goods are in the journal: the mail, the consignment,
// the chat and the counters, each recorded as an attempt.
#include "engine/Deliveries.h"
#include "engine/DeliveryMethod.h"
#include "engine/KeyFile.h"
#include "text/TextRules.h"

namespace fahuo {

namespace {

// Card keys go with a shorter, servicing pause after the chat.
int ChatWaitMs(const QString& m) {
    return m == method::kCardKeyWithPeriod || m == method::kMultiSpecCardKeys ? 1000 : 5000;
}

// The states a step may be taken from by the cycle, and by the seller's button.
const QStringList kMailToRun = {step::kNotYet, step::kFailed, step::kNoMailbox};
const QStringList kMailToResend = {step::kNotYet, step::kFailed,  step::kNoMailbox,
                                   step::kSent,   step::kUnknown, step::kOff};
const QStringList kChatToRun = {step::kNotYet, step::kFailed};
const QStringList kChatToResend = {step::kNotYet, step::kFailed, step::kTyped, step::kUnknown,
                                   step::kOff};

QString StoreRefusal(const QString& error) {
    return QStringLiteral("本地数据库写不进去，没有发出：") + error;
}

}  // namespace

bool Deliveries::MailStep(JournalEntry& entry) {
    if (!kMailToRun.contains(entry.mail.state))
        return true;
    if (!Ticked(u"选择框_发送邮件开关")) {
        // Off when the delivery ran: the buyer gets no mail. A failed mail waits for the switch.
        if (entry.mail.state == step::kNotYet) {
            entry.mail = {step::kOff, {}};
            // A large delivery keeps its keys in a file all the same.
            if (entry.method == method::kDirectCount && Ticked(u"选择框_发卡开关") &&
                IsLargeDelivery(entry.keysOwed))
                WriteKeyFile(KeyFilePath(OrderOf(entry)), entry.keysText);
        }
        return true;
    }
    return SendEntryMail(entry, entry.mailTo, kMailToRun);
}

bool Deliveries::SendEntryMail(JournalEntry& entry, const QString& to,
                               const QStringList& claimFrom) {
    const bool deliveryMail = !claimFrom.isEmpty();
    StepOutcome outcome;
    // With no sending mailbox there is nothing to send through; the wait stays.
    if (const auto mailbox = p_.mail.PickSendingMailbox()) {
        DeliveryMail mail;
        mail.from = *mailbox;
        mail.subject = entry.mailSubject;
        mail.body = entry.mailBody;
        mail.attachmentName = entry.mailAttachment;
        mail.attachmentFile = AttachmentOf(entry);
        mail.recipient = to;
        mail.replyWait = Text(u"编辑框_发件箱延时");
        QString storeError;
        bool lost = false;
        if (deliveryMail) {
            // The journal says "sending" before the mail's end goes out: if the program ends
            // after that, nobody sends it again without asking the seller.
            mail.beforeEnd = [&] {
                const StoreResult claimed =
                    p_.journal.Claim(entry, stepname::kMail, step::kSending, claimFrom);
                if (!claimed)
                    storeError = claimed.error;
                lost = claimed && claimed.rowsAffected == 0;
                return claimed && !lost;
            };
        }
        QString error;
        const bool sent = p_.mail.SendMail(mail, &error);
        if (lost)
            return false;
        if (!storeError.isEmpty())
            outcome = {step::kFailed, StoreRefusal(storeError)};
        else if (sent)
            outcome = {step::kSent, QStringLiteral("由 %1 发往 %2").arg(mailbox->address, to)};
        else
            outcome = {step::kFailed,
                       error.isEmpty() ? QStringLiteral("邮件服务器没有接受") : error};
    } else {
        outcome = {step::kNoMailbox, {}};
    }
    if (deliveryMail)
        entry.mail = outcome;
    Attempt(entry, stepname::kMail, outcome, to);
    FixedWait(2000);
    return true;
}

void Deliveries::ConsignmentStep(JournalEntry& entry, bool listed) {
    const QString& state = entry.consignment.state;
    // Once asked, a consignment is asked again only while the shop still lists the sub-order.
    if (state != step::kNotYet && !listed)
        return;
    if (!Ticked(u"选择框_淘宝发货开关")) {
        if (state == step::kNotYet)
            entry.consignment = {step::kOff, {}};
        return;
    }
    // The open platform ships the whole trade, once every sub-order has its goods: ShipTrade.
    if (p_.orders.Route() == OrderRoute::OpenPlatform)
        return;
    const ConsignmentReply reply = p_.orders.ConfirmShipment(OrderOf(entry));
    // Taobao's page says 发货成功 when it takes the shipment; any other answer is shown as a
    // refusal. Either way the order leaving the list is what confirms it.
    const QString answered =
        reply.text.contains(QStringLiteral("成功")) ? step::kSent : step::kRefused;
    entry.consignment = {reply.answered ? answered : step::kFailed, reply.text};
    Attempt(entry, stepname::kConsignment, entry.consignment);
    p_.clock.Delay(2000);
}

void Deliveries::FixedWait(int milliseconds) {
    if (p_.orders.Route() == OrderRoute::WebPages)
        p_.clock.Delay(milliseconds);
}

bool Deliveries::ChatStep(JournalEntry& entry, bool resend) {
    if (!resend) {
        if (!kChatToRun.contains(entry.chat.state))
            return true;
        if (!Ticked(u"选择框_发千牛消息开关")) {
            if (entry.chat.state == step::kNotYet)
                entry.chat = {step::kOff, {}};
            return true;
        }
    }
    const StoreResult claimed = p_.journal.Claim(entry, stepname::kChat, step::kSending,
                                                 resend ? kChatToResend : kChatToRun);
    if (claimed && claimed.rowsAffected == 0)
        return false;
    if (!claimed) {
        entry.chat = {step::kFailed, StoreRefusal(claimed.error)};
        Attempt(entry, stepname::kChat, entry.chat);
        return true;
    }
    QString why;
    const bool typed = p_.chat.SendChatMessage(RemoveAllSpaces(Text(u"编辑框_卖家旺旺")),
                                               RemoveAllSpaces(entry.buyerNick), entry.chatText,
                                               Trim(p_.chat.WwcmdPath()), &why);
    entry.chat = typed ? StepOutcome{step::kTyped, {}} : StepOutcome{step::kFailed, why};
    Attempt(entry, stepname::kChat, entry.chat);
    // Qianniu needs the pause after a chat it typed; the pages wait after every chat.
    if (typed)
        p_.clock.Delay(ChatWaitMs(entry.method));
    else
        FixedWait(ChatWaitMs(entry.method));
    return true;
}

// A sub-order counts once, when its goods first reached the buyer.
void Deliveries::CountStep(JournalEntry& entry) {
    if (entry.counted || !entry.Reached())
        return;
    entry.counted = true;
    ++successCount_;
    p_.controls.SetText(QStringLiteral("标签_成功次数"), NumberToText(successCount_));
    const qint64 total = TextToInteger(Text(u"标签_总金额")) + TextToInteger(entry.amount);
    p_.controls.SetText(QStringLiteral("标签_总金额"), NumberToText(total));
}

std::optional<JournalEntry> Deliveries::ResendMail(qint64 id, const QString& to) {
    lastStoreError_.clear();
    std::optional<JournalEntry> entry = p_.journal.FindById(id);
    if (!entry || Busy(id))
        return entry;
    ActiveRow active(activeId_, id);
    if (entry->mailSubject.isEmpty() && entry->mailBody.isEmpty()) {
        // The mail was never composed: compose it from the product now.
        const std::optional<ProductRecord> product = StoredProduct(entry->productTitle);
        Compose(*entry, product ? &*product : nullptr);
    }
    const QString target = Trim(to).isEmpty() ? entry->buyerEmail : Trim(to);
    // To the buyer it is the delivery's own mail again; to another address it only goes into
    // the history, so where the delivery mail went stays as it was.
    const bool toBuyer = target == entry->buyerEmail;
    if (toBuyer)
        entry->mailTo = target;
    if (!SendEntryMail(*entry, target, toBuyer ? kMailToResend : QStringList{}))
        return p_.journal.FindById(id);
    CountStep(*entry);
    Settle(*entry, true);
    Record(*entry);
    return entry;
}

std::optional<JournalEntry> Deliveries::ResendChat(qint64 id) {
    lastStoreError_.clear();
    std::optional<JournalEntry> entry = p_.journal.FindById(id);
    if (!entry || Busy(id))
        return entry;
    ActiveRow active(activeId_, id);
    if (entry->chatText.isEmpty()) {
        const std::optional<ProductRecord> product = StoredProduct(entry->productTitle);
        Compose(*entry, product ? &*product : nullptr);
    }
    if (!ChatStep(*entry, true))
        return p_.journal.FindById(id);
    CountStep(*entry);
    Settle(*entry, true);
    Record(*entry);
    return entry;
}

void Deliveries::Attempt(JournalEntry& entry, const QString& step, const StepOutcome& outcome,
                         const QString& to) {
    entry.newAttempts.append({NowText(), step, outcome, to});
}

void Deliveries::Record(JournalEntry& entry) {
    const StoreResult saved = p_.journal.Save(entry);
    if (!saved)
        lastStoreError_ = saved.error;
}

}  // namespace fahuo
