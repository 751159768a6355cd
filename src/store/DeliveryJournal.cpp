#include "store/DeliveryJournal.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "store/JournalRows.h"
#include "store/StoreSchema.h"

namespace fahuo {

using namespace journal_rows;

namespace {

// The columns a step's state and detail live in.
struct StepColumns {
    QString state;
    QString detail;
};

std::optional<StepColumns> ColumnsOfStep(const QString& name) {
    if (name == stepname::kMail)
        return StepColumns{QStringLiteral("邮件"), QStringLiteral("邮件说明")};
    if (name == stepname::kConsignment)
        return StepColumns{QStringLiteral("发货"), QStringLiteral("发货说明")};
    if (name == stepname::kChat)
        return StepColumns{QStringLiteral("千牛"), QStringLiteral("千牛说明")};
    if (name == stepname::kRemoteRow)
        return StepColumns{QStringLiteral("网站"), QStringLiteral("网站说明")};
    return std::nullopt;
}

// Columns only Start and TakeMissing write.
const QSet<QString>& KeyColumns() {
    static const QSet<QString> columns = {QStringLiteral("卡密"), QStringLiteral("已发")};
    return columns;
}

StoreResult Failure(const QString& error) {
    return {false, 0, error};
}

}  // namespace

bool JournalEntry::HasProblem() const {
    if (KeysMissing() > 0 || status == status::kWaiting)
        return true;
    for (const StepOutcome* o : {&mail, &chat, &remoteRow}) {
        if (o->state == step::kFailed || o->state == step::kNoMailbox ||
            o->state == step::kUnknown || o->state == step::kPending)
            return true;
    }
    // A consignment Taobao answered and still listed the order after it: not taken.
    return consignment.state == step::kFailed || consignment.state == step::kRefused ||
           (consignment.state == step::kSent && attempts >= 2);
}

bool DeliveryJournal::EnsureTables(LocalStore& store, QString* error) {
    return journal_rows::Ensure(store, error);
}

bool DeliveryJournal::Ready() const {
    if (!store_.IsOpen())
        return false;
    if (ready_)
        return true;
    QSqlQuery q =
        store_.Prepare(QStringLiteral("select count(*) from pragma_table_info(?) where name = ?"));
    q.addBindValue(kJournal);
    q.addBindValue(Columns().last());
    ready_ = q.exec() && q.next() && q.value(0).toInt() == 1;
    return ready_;
}

std::optional<JournalEntry> DeliveryJournal::FindWhere(const QString& where,
                                                       const QVariantList& values) {
    lastError_.clear();
    SqlStatement q = store_.Statement(QStringLiteral("select %1 from %2 where %3")
                                          .arg(SelectColumns(), QuotedName(kJournal), where));
    Bind(q, values);
    if (!q.Next()) {
        if (q.Failed())
            lastError_ = q.Error();
        return std::nullopt;
    }
    return EntryFromRow(q);
}

std::optional<JournalEntry> DeliveryJournal::Find(const QString& orderNumber,
                                                  const QString& orderId) {
    return FindWhere(QStringLiteral("\"订单编号\" = ? and \"订单id\" = ?"), {orderNumber, orderId});
}

std::optional<JournalEntry> DeliveryJournal::FindById(qint64 id) {
    return FindWhere(QStringLiteral("id = ?"), {id});
}

QList<JournalEntry> DeliveryJournal::FindOrder(const QString& orderNumber) {
    lastError_.clear();
    QList<JournalEntry> entries;
    SqlStatement q =
        store_.Statement(QStringLiteral("select %1 from %2 where \"订单编号\" = ? order by id")
                             .arg(SelectColumns(), QuotedName(kJournal)));
    q.Bind(1, orderNumber);
    while (q.Next())
        entries.append(EntryFromRow(q));
    if (q.Failed())
        lastError_ = q.Error();
    return entries;
}

StoreResult DeliveryJournal::Insert(JournalEntry& entry) {
    QStringList names, marks;
    for (const QString& c : Columns()) {
        names.append(QuotedName(c));
        marks.append(QStringLiteral("?"));
    }
    SqlStatement q = store_.Statement(
        QStringLiteral("insert into %1(%2) values (%3)")
            .arg(QuotedName(kJournal), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    Bind(q, RowValues(entry));
    if (!q.Run())
        return Failure(q.Error());
    entry.id = q.LastInsertId();
    return {true, 1, {}};
}

// Every column but the keys, and the attempts since the entry was read, inside the caller's
// transaction.
StoreResult DeliveryJournal::WriteSteps(JournalEntry& entry) {
    QStringList sets;
    QVariantList values;
    const QVariantList row = RowValues(entry);
    for (qsizetype i = 0; i < Columns().size(); ++i) {
        if (KeyColumns().contains(Columns()[i]))
            continue;
        sets.append(QuotedName(Columns()[i]) + QStringLiteral(" = ?"));
        values.append(row[i]);
    }
    values.append(entry.id);
    SqlStatement q = store_.Statement(QStringLiteral("update %1 set %2 where id = ?")
                                          .arg(QuotedName(kJournal), sets.join(QLatin1Char(','))));
    Bind(q, values);
    if (!q.Run())
        return Failure(q.Error());
    if (q.Changes() == 0)
        return Failure(QStringLiteral("发货记录里没有这一行（id %1）").arg(entry.id));
    if (!entry.newAttempts.isEmpty()) {
        SqlStatement add = store_.Statement(
            QStringLiteral("insert into %1(\"记录\", \"时间\", \"步骤\", \"结果\", \"说明\", "
                           "\"收件人\") values (?, ?, ?, ?, ?, ?)")
                .arg(QuotedName(kAttempts)));
        for (const StepAttempt& a : std::as_const(entry.newAttempts)) {
            Bind(add, {entry.id, a.time, a.step, a.outcome.state, a.outcome.detail, a.to});
            if (!add.Run())
                return Failure(add.Error());
            add.Reset();
        }
    }
    return {true, 1, {}};
}

StoreResult DeliveryJournal::WriteKeys(const JournalEntry& entry) {
    SqlStatement q =
        store_.Statement(QStringLiteral("update %1 set \"卡密\" = ?, \"已发\" = ? where id = ?")
                             .arg(QuotedName(kJournal)));
    Bind(q, {KeysJson(entry.keys), qint64(entry.keys.size()), entry.id});
    if (!q.Run())
        return Failure(q.Error());
    return {true, 1, {}};
}

StoreResult DeliveryJournal::Start(JournalEntry& entry, const KeyRequest& keys,
                                   const std::function<void(JournalEntry&)>& compose,
                                   bool* exists) {
    if (exists)
        *exists = false;
    StoreTransaction transaction(store_);
    if (!transaction.Active())
        return {false, 0, store_.LastError(), store_.LastFailure()};
    // Looked for inside the transaction: another program may have delivered it a moment ago.
    if (Find(entry.orderNumber, entry.orderId)) {
        if (exists)
            *exists = true;
        return Failure(QStringLiteral("订单%1（子订单%2）已经在发货记录里")
                           .arg(entry.orderNumber, entry.orderId));
    }
    if (!lastError_.isEmpty())
        return Failure(lastError_);
    QString error;
    const std::optional<QStringList> taken = TakeKeysWithin(store_, keys, entry.buyerNick, &error);
    if (!taken)
        return Failure(error);
    JournalEntry written = entry;
    written.keys = *taken;
    if (compose)
        compose(written);
    const StoreResult row = Insert(written);
    if (!row)
        return row;
    if (!written.newAttempts.isEmpty()) {
        const StoreResult attempts = WriteSteps(written);
        if (!attempts)
            return attempts;
    }
    if (!transaction.Commit())
        return {false, 0, store_.LastError(), store_.LastFailure()};
    written.newAttempts.clear();
    entry = written;
    return row;
}

StoreResult DeliveryJournal::TakeMissing(JournalEntry& entry, const KeyRequest& keys) {
    StoreTransaction transaction(store_);
    if (!transaction.Active())
        return {false, 0, store_.LastError(), store_.LastFailure()};
    // What the row owes is read here, under the write lock, not from the entry in hand.
    const std::optional<JournalEntry> now = FindById(entry.id);
    if (!now)
        return Failure(lastError_.isEmpty() ? QStringLiteral("发货记录里没有这一行") : lastError_);
    KeyRequest owed = keys;
    owed.count = now->KeysMissing();
    QStringList all = now->keys;
    int added = 0;
    if (owed.TakesKeys()) {
        QString error;
        const std::optional<QStringList> taken =
            TakeKeysWithin(store_, owed, now->buyerNick, &error);
        if (!taken)
            return Failure(error);
        all += *taken;
        added = int(taken->size());
    }
    if (added > 0) {
        JournalEntry written = *now;
        written.keys = all;
        const StoreResult row = WriteKeys(written);
        if (!row)
            return row;
        if (!transaction.Commit())
            return {false, 0, store_.LastError(), store_.LastFailure()};
    }
    entry.keys = all;
    entry.keysOwed = now->keysOwed;
    return {true, added, {}};
}

StoreResult DeliveryJournal::Claim(JournalEntry& entry, const QString& stepName,
                                   const QString& claimed, const QStringList& from) {
    const std::optional<StepColumns> columns = ColumnsOfStep(stepName);
    if (!columns)
        return Failure(QStringLiteral("unknown step %1").arg(stepName));
    StoreTransaction transaction(store_);
    if (!transaction.Active())
        return {false, 0, store_.LastError(), store_.LastFailure()};
    {
        SqlStatement q =
            store_.Statement(QStringLiteral("select %1 from %2 where id = ?")
                                 .arg(QuotedName(columns->state), QuotedName(kJournal)));
        q.Bind(1, entry.id);
        const bool found = q.Next();
        if (q.Failed())
            return Failure(q.Error());
        if (!found || !from.contains(q.Text(0)))
            return {true, 0, {}};
    }
    StepOutcome* outcome = stepName == stepname::kMail        ? &entry.mail
                           : stepName == stepname::kChat      ? &entry.chat
                           : stepName == stepname::kRemoteRow ? &entry.remoteRow
                                                              : &entry.consignment;
    const StepOutcome before = *outcome;
    *outcome = {claimed, {}};
    const StoreResult written = WriteSteps(entry);
    if (!written || !transaction.Commit()) {
        *outcome = before;
        return written ? StoreResult{false, 0, store_.LastError(), store_.LastFailure()} : written;
    }
    entry.newAttempts.clear();
    return {true, 1, {}};
}

StoreResult DeliveryJournal::Save(JournalEntry& entry) {
    StoreTransaction transaction(store_);
    if (!transaction.Active())
        return {false, 0, store_.LastError(), store_.LastFailure()};
    const StoreResult written = WriteSteps(entry);
    if (!written)
        return written;
    if (!transaction.Commit())
        return {false, 0, store_.LastError(), store_.LastFailure()};
    entry.newAttempts.clear();
    return written;
}

int DeliveryJournal::ConfirmConsignments(const QList<SubOrderKey>& listed, const QString& now) {
    QSet<QString> shown;
    for (const SubOrderKey& k : listed)
        shown.insert(k.orderNumber + QChar(0) + k.orderId);
    QList<qint64> gone;
    {
        SqlStatement q = store_.Statement(
            QStringLiteral(
                "select id, \"订单编号\", \"订单id\" from %1 where \"发货\" in (?, ?, ?)")
                .arg(QuotedName(kJournal)));
        Bind(q, {step::kSent, step::kFailed, step::kRefused});
        while (q.Next()) {
            if (!shown.contains(q.Text(1) + QChar(0) + q.Text(2)))
                gone.append(q.Integer(0));
        }
        if (q.Failed())
            return 0;
    }
    if (gone.isEmpty())
        return 0;
    // All of a pass's confirmations in one commit.
    StoreTransaction transaction(store_);
    if (!transaction.Active())
        return 0;
    int confirmed = 0;
    for (qint64 id : gone) {
        std::optional<JournalEntry> e = FindById(id);
        if (!e)
            continue;
        e->consignment.state = step::kConfirmed;
        e->newAttempts.append({now, stepname::kConsignment, {step::kConfirmed, {}}, {}});
        if (!WriteSteps(*e))
            return 0;
        ++confirmed;
    }
    return transaction.Commit() ? confirmed : 0;
}

QList<JournalEntry> DeliveryJournal::Due(qint64 nowSecs, int limit) {
    // The ids first: most passes find none, and a row of every column costs even then.
    QList<qint64> ids;
    {
        SqlStatement q = store_.Statement(
            QStringLiteral("select id from %1 where \"状态\" in (?, ?) or (\"状态\" = ? and "
                           "\"下次尝试\" <= ?) order by id limit ?")
                .arg(QuotedName(kJournal)));
        Bind(q, {status::kOpen, status::kShort, status::kRetry, nowSecs, limit});
        while (q.Next())
            ids.append(q.Integer(0));
        if (q.Failed()) {
            lastError_ = q.Error();
            return {};
        }
    }
    QList<JournalEntry> entries;
    for (qint64 id : ids) {
        if (std::optional<JournalEntry> e = FindById(id))
            entries.append(*e);
    }
    return entries;
}

QList<JournalEntry> DeliveryJournal::Interrupted() {
    QList<JournalEntry> entries;
    SqlStatement q = store_.Statement(
        QStringLiteral("select %1 from %2 where \"邮件\" = ? or \"千牛\" = ? or \"网站\" = ? order "
                       "by id")
            .arg(SelectColumns(), QuotedName(kJournal)));
    Bind(q, {step::kSending, step::kSending, step::kPending});
    while (q.Next())
        entries.append(EntryFromRow(q));
    if (q.Failed())
        lastError_ = q.Error();
    return entries;
}

QList<StepAttempt> DeliveryJournal::History(qint64 id) {
    QList<StepAttempt> attempts;
    SqlStatement q = store_.Statement(
        QStringLiteral("select \"时间\", \"步骤\", \"结果\", \"说明\", \"收件人\" from %1 where "
                       "\"记录\" = ? order by id")
            .arg(QuotedName(kAttempts)));
    q.Bind(1, id);
    while (q.Next())
        attempts.append({q.Text(0), q.Text(1), {q.Text(2), q.Text(3)}, q.Text(4)});
    return attempts;
}

QStringList DeliveryJournal::PeekKeys(const KeyRequest& keys) {
    return fahuo::PeekKeys(store_, keys).value_or(QStringList{});
}

QString StepText(const QString& stepName, const StepOutcome& o) {
    // Each outcome in a sentence of its own, so a cell, a line of the history or a message box
    // reads the same: what the step is and how it went.
    struct Words {
        QString step;
        QString notYet, off, done, failed;
    };
    static const QList<std::pair<QString, Words>> words = {
        {stepname::kMail,
         {QStringLiteral("邮件"), QStringLiteral("邮件还没发"),
          QStringLiteral("邮件开关关着，没有发"), QStringLiteral("邮件已发出"),
          QStringLiteral("邮件没有发出")}},
        {stepname::kConsignment,
         {QStringLiteral("淘宝发货"), QStringLiteral("还没向淘宝确认发货"),
          QStringLiteral("淘宝发货开关关着，没有确认发货"), QStringLiteral("淘宝已答复"),
          QStringLiteral("淘宝没有答复")}},
        {stepname::kChat,
         {QStringLiteral("千牛"), QStringLiteral("千牛消息还没发"),
          QStringLiteral("千牛开关关着，没有发"), QStringLiteral("千牛已发出"),
          QStringLiteral("千牛没有发出")}},
        {stepname::kRemoteRow,
         {QStringLiteral("网站"), QStringLiteral("网站还没写入"),
          QStringLiteral("网验开关关着，没有写入网站"), QStringLiteral("网站已写入"),
          QStringLiteral("网站没有写入")}},
        {stepname::kKeys,
         {QStringLiteral("卡密"), QStringLiteral("卡密还没取"), QStringLiteral("卡密没有取"),
          QStringLiteral("卡密"), QStringLiteral("卡密没有取到")}},
    };
    Words w{stepName, QStringLiteral("未进行"), QStringLiteral("开关关闭"),
            stepName + QStringLiteral("已完成"), stepName + QStringLiteral("失败")};
    for (const auto& [name, known] : words) {
        if (name == stepName)
            w = known;
    }
    auto with = [&o](const QString& text) {
        return o.detail.isEmpty() ? text : text + QStringLiteral("：") + o.detail;
    };
    if (o.state == step::kNotYet)
        return w.notYet;
    if (o.state == step::kOff)
        return w.off;
    if (o.state == step::kSent || o.state == step::kTyped || o.state == step::kWritten)
        return with(w.done);
    if (o.state == step::kFailed)
        return with(w.failed);
    if (o.state == step::kRefused)
        return with(QStringLiteral("淘宝拒绝发货"));
    if (o.state == step::kNoMailbox)
        return QStringLiteral("没有发件箱，邮件没有发出");
    if (o.state == step::kConfirmed)
        return QStringLiteral("淘宝已发货（订单已离开待发货列表）");
    if (o.state == step::kPending)
        return w.step + QStringLiteral("写入中断，下次发货时核对");
    if (o.state == step::kSending)
        return w.step + QStringLiteral("正在发送");
    if (o.state == step::kUnknown)
        return with(QStringLiteral("不确定%1是否发出").arg(w.step));
    if (o.state == step::kNone)
        return QStringLiteral("不需要写网站");
    return with(w.step + QStringLiteral("：") + o.state);
}

QString StatusText(const JournalEntry& e) {
    if (e.status == status::kShort)
        return QStringLiteral("缺货");
    if (e.status == status::kRetry)
        return QStringLiteral("稍后重试");
    if (e.status == status::kWaiting)
        return QStringLiteral("等待处理");
    if (e.status == status::kOpen)
        return QStringLiteral("发货中");
    return QStringLiteral("完成");
}

}  // namespace fahuo
