#include "engine/Deliveries.h"

#include <QDir>
#include <algorithm>

#include "engine/DeliveryMethod.h"
#include "engine/PriceTiers.h"
#include "engine/Signatures.h"
#include "text/DateTimeText.h"
#include "text/TextRules.h"

namespace fahuo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr qint64 kGiveUpAfterSecs = 24 * 3600;
constexpr int kDueRowsPerPass = 500;

bool IsWebsiteMethod(const QString& m) {
    return m == method::kTimedAccount || m == method::kCountedOrder;
}

// A step the cycle tries again later.
bool Retryable(const StepOutcome& o) {
    return o.state == step::kFailed || o.state == step::kNoMailbox || o.state == step::kPending;
}

}  // namespace

qint64 RetryPauseSecs(int failures) {
    static constexpr qint64 kMinutes[] = {1, 5, 15, 60};
    if (failures >= 1 && failures <= 4)
        return kMinutes[failures - 1] * 60;
    return 6 * 3600;
}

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
    // The open platform names every sub-order: one without its id cannot be told apart.
    if (order.orderId.isEmpty() && p_.orders.Route() == OrderRoute::OpenPlatform)
        return DeliveryResult::NoOrderNumber;
    lastStoreError_.clear();
    if (!p_.journal.Ready()) {
        lastStoreError_ = QStringLiteral("发货记录表无法使用（数据库只读？）");
        return DeliveryResult::StoreFailed;
    }

    std::optional<JournalEntry> found = p_.journal.Find(order.orderNumber, order.orderId);
    if (!found && !p_.journal.LastError().isEmpty()) {
        lastStoreError_ = p_.journal.LastError();
        return DeliveryResult::StoreFailed;
    }
    DeliveryResult result = DeliveryResult::Listed;
    if (found && takenFirst_.remove(found->id)) {
        result = DeliveryResult::Delivered;  // its goods were taken a moment ago, with the burst's
    } else if (!found) {
        JournalEntry entry = NewEntry(order, product);
        bool exists = false;
        const StoreResult started = p_.journal.Start(
            entry, RequestFor(entry), [&](JournalEntry& e) { Compose(e, &product); }, &exists);
        if (started) {
            found = entry;
            result = DeliveryResult::Delivered;
            // The seller sees the stock left whenever a key method ran with its switch on.
            if (Ticked(u"选择框_发卡开关"))
                RefreshKeyView(entry);
        } else if (exists) {
            // Another program wrote it a moment ago: it is in the journal now.
            found = p_.journal.Find(order.orderNumber, order.orderId);
        }
        if (!found) {
            // Nothing was taken and nothing is sent: the order stays listed for the next pass.
            lastStoreError_ = started.error;
            return DeliveryResult::StoreFailed;
        }
    } else {
        if (found->buyerNick != order.buyerNick || found->itemTitle != order.itemTitle) {
            Conflict(*found, order);
            return DeliveryResult::Conflict;
        }
        ++found->attempts;
    }
    if (handled_.contains(found->id) || Busy(found->id))
        return DeliveryResult::Listed;
    handled_.insert(found->id);
    const bool wasShort = found->KeysMissing() > 0;
    const bool stepsDue = found->status == status::kOpen ||
                          (found->status == status::kRetry && found->nextTry <= NowSecs());
    const Advanced advanced = Advance(*found, &product, true);
    if (advanced == Advanced::Short)
        return DeliveryResult::Short;
    if (result == DeliveryResult::Listed && wasShort)
        return DeliveryResult::Completed;
    if (result == DeliveryResult::Listed && stepsDue)
        return DeliveryResult::Resumed;
    return result;
}

void Deliveries::Conflict(JournalEntry& entry, const OrderRecord& order) {
    const QString note =
        QStringLiteral(
            "淘宝列表里同一个订单编号%1和子订单号%2，买家或宝贝不一样了（现在是%3，“%4”）"
            "：没有发货，请到淘宝后台核对这个订单")
            .arg(order.orderNumber, order.orderId, order.buyerNick, order.itemTitle);
    if (entry.note == note && entry.status == status::kWaiting)
        return;
    entry.note = note;
    entry.status = status::kWaiting;
    Record(entry);
    Tell(SellerEvent::StepFailed, order.orderNumber + QLatin1Char('/') + order.orderId, note);
}

Deliveries::Advanced Deliveries::Advance(JournalEntry& e, const ProductRecord* product,
                                         bool listed) {
    ActiveRow active(activeId_, e.id);
    const bool open = e.status == status::kOpen || e.status == status::kShort;
    const bool due = e.status == status::kRetry && e.nextTry <= NowSecs();
    const bool wasShort = e.KeysMissing() > 0;
    if (open || due || listed)
        e.lastAttempt = NowText();

    if (wasShort) {
        if (!CompleteKeys(e)) {
            e.status = status::kShort;
            e.note = QStringLiteral("还缺%1个卡密：库存补上后自动补发，也可以点“补发缺货”")
                         .arg(e.KeysMissing());
            Record(e);
            return Advanced::Short;
        }
        // The keys are all there now: the mail and chat are composed again with them.
        std::optional<ProductRecord> stored;
        if (!product && (stored = StoredProduct(e.productTitle)))
            product = &*stored;
        Compose(e, product);
        e.note.clear();
        // A journal of the program's first versions mailed a short order at once, with empty
        // lines: the keys now there go out in a mail of their own.
        if (e.mail.state == step::kSent)
            e.mail = {step::kNotYet, {}};
    }

    bool owned = true;
    const bool stepsRun = open || due || wasShort;
    if (stepsRun) {
        owned = RemoteRowStep(e, product) && MailStep(e);
        if (owned)
            ConsignmentStep(e, listed);
        owned = owned && ChatStep(e);
    } else if (listed) {
        ConsignmentStep(e, true);
    }
    if (!owned)
        return Advanced::Abandoned;  // another program took a step over: the row is its now
    CountStep(e);
    Settle(e, stepsRun);
    Record(e);
    return e.status == status::kDone ? Advanced::Done : Advanced::Failing;
}

void Deliveries::Settle(JournalEntry& e, bool stepsRan) {
    const qint64 now = NowSecs();
    bool unknown = false, failing = false;
    for (const StepOutcome* o : {&e.remoteRow, &e.mail, &e.chat}) {
        unknown = unknown || o->state == step::kUnknown || o->state == step::kSending;
        failing = failing || Retryable(*o);
    }
    const bool noAddress = e.mail.state == step::kFailed && Trim(e.mailTo).isEmpty();
    const QString wasStatus = e.status;
    if (unknown) {
        e.status = status::kWaiting;
        e.note = QStringLiteral(
            "程序在发送中途停止过，不能确定买家是否收到：请向买家确认，需要时在发货记录里重发");
    } else if (noAddress) {
        e.status = status::kWaiting;
        e.note = QStringLiteral("买家没有留邮箱：请向买家要一个邮箱，填在“重发邮件”旁边后重发");
    } else if (failing && !stepsRan && e.status != status::kOpen) {
        // Only the consignment ran: the failed steps keep their turn.
    } else if (failing) {
        if (e.failingSince == 0)
            e.failingSince = now;
        if (now - e.failingSince >= kGiveUpAfterSecs) {
            e.status = status::kWaiting;
            e.nextTry = 0;
            e.note = QStringLiteral("重试了24小时仍然失败：请查看失败原因，处理后在发货记录里重发");
        } else {
            ++e.retries;
            e.status = status::kRetry;
            e.nextTry = now + RetryPauseSecs(e.retries);
            e.note = QStringLiteral("第%1次没有成功，%2分钟后自动再试")
                         .arg(e.retries)
                         .arg(RetryPauseSecs(e.retries) / 60);
        }
    } else {
        e.status = status::kDone;
        e.note.clear();
        e.nextTry = 0;
        e.failingSince = 0;
        e.retries = 0;
    }
    if (e.status == status::kWaiting && wasStatus != status::kWaiting) {
        // Orders that fail for one reason (Qianniu not found, a mailbox refused) are told of once
        // in a while, not once each; an order cut short is told of by itself.
        QString reason = e.orderNumber + QLatin1Char('/') + e.orderId;
        for (const auto& [name, o] :
             {std::pair{stepname::kRemoteRow, &e.remoteRow}, std::pair{stepname::kMail, &e.mail},
              std::pair{stepname::kChat, &e.chat}}) {
            if (!unknown && Retryable(*o)) {
                reason = name + QLatin1Char(':') + o->detail;
                break;
            }
        }
        Tell(SellerEvent::StepFailed, reason,
             QStringLiteral("订单%1（买家%2，%3）没有发完：%4")
                 .arg(e.orderNumber, e.buyerNick, e.itemTitle, e.note));
    }
}

DueWork Deliveries::RunDue(const ProductCache& products) {
    DueWork work;
    const QList<JournalEntry> due = p_.journal.Due(NowSecs(), kDueRowsPerPass);
    for (JournalEntry e : due) {
        if (handled_.contains(e.id) || Busy(e.id))
            continue;
        handled_.insert(e.id);
        // A sub-order short of keys is completed while the shop lists it (or by the seller's
        // button): one that left the list unshipped was closed or refunded, or shipped by hand.
        if (e.KeysMissing() > 0) {
            ++work.shortOfKeys;
            continue;
        }
        // Off the list, it may have been refunded or closed since (the open platform can say;
        // the pages cannot, and their source always answers yes).
        const SubOrderCheck check = p_.orders.Check(OrderOf(e));
        if (check.standing == SubOrderCheck::Standing::Stopped) {
            work.stopped += Stop(e, check.why) ? 1 : 0;
            continue;
        }
        if (check.standing == SubOrderCheck::Standing::Unknown) {
            ++work.unchecked;
            continue;
        }
        const auto product = std::find_if(products.begin(), products.end(),
                                          [&e](const auto& p) { return p.title() == e.itemTitle; });
        const Advanced advanced =
            Advance(e, product == products.end() ? nullptr : &*product, false);
        ++work.retried;
        if (advanced == Advanced::Failing)
            ++work.failed;
        p_.clock.ProcessEvents();
    }
    return work;
}

int Deliveries::ResumeInterrupted() {
    int marked = 0;
    for (JournalEntry e : p_.journal.Interrupted()) {
        bool unknown = false;
        for (StepOutcome* o : {&e.mail, &e.chat}) {
            if (o->state == step::kSending) {
                *o = {step::kUnknown, QStringLiteral("程序在发送途中停止")};
                unknown = true;
            }
        }
        if (unknown)
            Settle(e, true);
        else if (e.status != status::kWaiting)
            e.status = status::kOpen;  // the web-site row is looked for on the server at once
        Record(e);
        ++marked;
    }
    return marked;
}

std::optional<DeliveryPlan> Deliveries::Plan(const OrderRecord& order,
                                             const ProductRecord& product) {
    if (!DeliveryMethods().contains(product.method()) || order.orderNumber.isEmpty())
        return std::nullopt;
    DeliveryPlan plan;
    JournalEntry entry;
    if (std::optional<JournalEntry> found = p_.journal.Find(order.orderNumber, order.orderId)) {
        entry = *found;
        plan.journaled = true;
        // A sub-order short of keys would get those in stock, and its mail with them.
        if (entry.KeysMissing() > 0 && Ticked(u"选择框_发卡开关")) {
            entry.keys += p_.journal.PeekKeys(RequestFor(entry));
            Compose(entry, &product);
        }
    } else {
        entry = NewEntry(order, product);
        entry.keys = p_.journal.PeekKeys(RequestFor(entry));
        Compose(entry, &product);
    }
    plan.order = order;
    plan.product = product.title();
    plan.method = entry.method;
    plan.keys = entry.keys;
    plan.keysOwed = entry.keysOwed;
    plan.period = entry.period;
    plan.days = entry.days;
    plan.start = entry.start;
    plan.end = entry.end;
    plan.subject = entry.mailSubject;
    plan.body = entry.mailBody;
    plan.chat = entry.chatText;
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
    e.status = status::kOpen;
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

void Deliveries::Compose(JournalEntry& e, const ProductRecord* product) {
    e.keysText = KeysTextOf(e);
    e.mailTo = e.buyerEmail;
    if (!product) {
        // The product is gone: the buyer still gets the keys, in plain words.
        e.mailBody = e.keysText + LongSignature();
        e.chatText = kCrLf + kCrLf + e.keysText + ShortSignature();
        return;
    }
    const FilledTemplates filled = Fill(OrderOf(e), *product, e);
    e.mailSubject = filled.subject;
    e.mailBody = filled.body + LongSignature();
    e.mailAttachment = product->field(ProductRecord::Attachment);
    e.chatText = kCrLf + kCrLf + filled.chat + ShortSignature();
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
    else if (entry.method == method::kCardKeyWithPeriod ||
             entry.method == method::kMultiSpecCardKeys)
        v.kami = entry.keysText;
    return FillTemplates(v, product.field(ProductRecord::ChatTemplate),
                         product.field(ProductRecord::MailSubject),
                         product.field(ProductRecord::MailBody));
}

QString Deliveries::AttachmentPath(const QString& name) const {
    if (name.isEmpty() || p_.dataDir.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QDir(p_.dataDir).filePath(name);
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

std::optional<ProductRecord> Deliveries::StoredProduct(const QString& title) {
    const std::optional<QStringList> fields = p_.journal.store().ReadProduct(title);
    if (!fields)
        return std::nullopt;
    ProductRecord product;
    for (int k = 1; k <= ProductRecord::kFieldCount; ++k)
        product.setField(k, fields->value(k - 1));
    return product;
}

QString Deliveries::NowText() const {
    return FormatDateTime(p_.clock.Now());
}

qint64 Deliveries::NowSecs() const {
    return p_.clock.Now().toSecsSinceEpoch();
}

void Deliveries::Tell(SellerEvent event, const QString& subject, const QString& text) {
    if (p_.notices)
        p_.notices->Tell({event, subject, text});
}

}  // namespace fahuo
