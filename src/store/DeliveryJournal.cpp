#include "store/DeliveryJournal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "store/StoreSchema.h"
#include "text/TextRules.h"

namespace fahuo {
namespace {

const QString kJournal = QStringLiteral("发货记录");
const QString kSettings = QStringLiteral("设置");
const QString kThresholdName = QStringLiteral("库存提醒");

// The columns of 发货记录 after id, in the order Write binds them.
const QStringList& JournalColumns() {
    static const QStringList columns = {
        QStringLiteral("订单编号"), QStringLiteral("订单id"),   QStringLiteral("买家"),
        QStringLiteral("买家邮箱"), QStringLiteral("宝贝标题"), QStringLiteral("单价"),
        QStringLiteral("数量"),     QStringLiteral("金额"),     QStringLiteral("产品"),
        QStringLiteral("方式"),     QStringLiteral("卡密"),     QStringLiteral("应发"),
        QStringLiteral("已发"),     QStringLiteral("卡期"),     QStringLiteral("卡密文本"),
        QStringLiteral("天数"),     QStringLiteral("开始"),     QStringLiteral("结束"),
        QStringLiteral("购买数"),   QStringLiteral("赠送数"),   QStringLiteral("类型"),
        QStringLiteral("邮件"),     QStringLiteral("邮件说明"), QStringLiteral("发货"),
        QStringLiteral("发货说明"), QStringLiteral("千牛"),     QStringLiteral("千牛说明"),
        QStringLiteral("网站"),     QStringLiteral("网站说明"), QStringLiteral("收件人"),
        QStringLiteral("邮件标题"), QStringLiteral("邮件内容"), QStringLiteral("邮件附件"),
        QStringLiteral("千牛内容"), QStringLiteral("首次发货"), QStringLiteral("最后尝试"),
        QStringLiteral("尝试次数"), QStringLiteral("有问题"),
    };
    return columns;
}

const QSet<QString>& IntegerColumns() {
    static const QSet<QString> columns = {QStringLiteral("数量"),     QStringLiteral("应发"),
                                          QStringLiteral("已发"),     QStringLiteral("天数"),
                                          QStringLiteral("尝试次数"), QStringLiteral("有问题")};
    return columns;
}

QStringList TableStatements() {
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const QString& c : JournalColumns()) {
        if (c == JournalColumns().first())
            columns.append(
                QStringLiteral("%1 TEXT UNIQUE NOT NULL CHECK(%1 <> '')").arg(QuotedName(c)));
        else
            columns.append(QuotedName(c) + (IntegerColumns().contains(c)
                                                ? QStringLiteral(" INTEGER NOT NULL "
                                                                 "DEFAULT 0")
                                                : QStringLiteral(" TEXT NOT NULL "
                                                                 "DEFAULT ''")));
    }
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
            .arg(QuotedName(kJournal), columns.join(QStringLiteral(", "))),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"发货记录_发货\" ON %1(\"发货\")")
            .arg(QuotedName(kJournal)),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"发货记录_有问题\" ON %1(\"有问题\")")
            .arg(QuotedName(kJournal)),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"名称\" TEXT PRIMARY KEY, \"值\" TEXT NOT "
                       "NULL DEFAULT '')")
            .arg(QuotedName(kSettings)),
    };
}

QString KeysJson(const QStringList& keys) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

QStringList KeysFromJson(const QString& text) {
    QStringList keys;
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array())
        keys.append(v.toString());
    return keys;
}

QVariantList RowValues(const JournalEntry& e) {
    return {e.orderNumber,
            e.orderId,
            e.buyerNick,
            e.buyerEmail,
            e.itemTitle,
            e.unitPrice,
            e.quantity,
            e.amount,
            e.productTitle,
            e.method,
            KeysJson(e.keys),
            e.keysOwed,
            qint64(e.keys.size()),
            e.period,
            e.keysText,
            e.days,
            e.start,
            e.end,
            e.bought,
            e.given,
            e.kind,
            e.mail.state,
            e.mail.detail,
            e.consignment.state,
            e.consignment.detail,
            e.chat.state,
            e.chat.detail,
            e.remoteRow.state,
            e.remoteRow.detail,
            e.mailTo,
            e.mailSubject,
            e.mailBody,
            e.mailAttachment,
            e.chatText,
            e.firstDelivered,
            e.lastAttempt,
            e.attempts,
            e.HasProblem() ? 1 : 0};
}

JournalEntry EntryFromRow(const QSqlQuery& q) {
    int i = 0;
    auto text = [&q, &i] { return q.value(i++).toString(); };
    auto number = [&q, &i] { return q.value(i++).toLongLong(); };
    JournalEntry e;
    e.id = number();
    e.orderNumber = text();
    e.orderId = text();
    e.buyerNick = text();
    e.buyerEmail = text();
    e.itemTitle = text();
    e.unitPrice = text();
    e.quantity = number();
    e.amount = text();
    e.productTitle = text();
    e.method = text();
    e.keys = KeysFromJson(text());
    e.keysOwed = number();
    ++i;  // 已发 is the number of keys, kept as a column for the filter
    e.period = text();
    e.keysText = text();
    e.days = number();
    e.start = text();
    e.end = text();
    e.bought = text();
    e.given = text();
    e.kind = text();
    e.mail = {text(), text()};
    e.consignment = {text(), text()};
    e.chat = {text(), text()};
    e.remoteRow = {text(), text()};
    e.mailTo = text();
    e.mailSubject = text();
    e.mailBody = text();
    e.mailAttachment = text();
    e.chatText = text();
    e.firstDelivered = text();
    e.lastAttempt = text();
    e.attempts = int(number());
    return e;
}

QString SelectColumns() {
    QStringList names{QStringLiteral("id")};
    for (const QString& c : JournalColumns())
        names.append(QuotedName(c));
    return names.join(QStringLiteral(", "));
}

// The where clause of a filter and its values; a text filter finds the text anywhere.
QString FilterClause(const JournalFilter& f, QVariantList* values) {
    QStringList parts;
    auto contains = [&](const QString& column, const QString& text) {
        if (text.trimmed().isEmpty())
            return;
        parts.append(QStringLiteral("instr(%1, ?) > 0").arg(QuotedName(column)));
        values->append(text.trimmed());
    };
    contains(QStringLiteral("订单编号"), f.orderNumber);
    contains(QStringLiteral("买家"), f.buyer);
    contains(QStringLiteral("产品"), f.product);
    if (f.problemsOnly)
        parts.append(QStringLiteral("\"有问题\" = 1"));
    return parts.join(QStringLiteral(" and "));
}

bool Bind(QSqlQuery& q, const QVariantList& values) {
    for (const QVariant& v : values)
        q.addBindValue(v.typeId() == QMetaType::QString && v.toString().isNull()
                           ? QVariant(QStringLiteral(""))
                           : v);
    return true;
}

// The periods an order of a card-key product can buy: the value of every set tier 2 to 7 and
// the lowest tier's, which an order falls back to.
QStringList PeriodsOfProduct(const QStringList& fields) {
    QStringList periods;
    auto add = [&periods](const QString& p) {
        if (!p.trimmed().isEmpty() && !periods.contains(p))
            periods.append(p);
    };
    add(fields.value(4));  // 最低价天
    for (int k = 2; k <= 7; ++k) {
        const QString price = fields.value(8 + (k - 2) * 2);
        const QString value = fields.value(9 + (k - 2) * 2);
        if (TextToInteger(price) != 0 && TextToInteger(value) != 0)
            add(value);
    }
    return periods;
}

}  // namespace

bool JournalEntry::HasProblem() const {
    if (KeysMissing() > 0)
        return true;
    if (mail.state == step::kFailed || mail.state == step::kNoMailbox)
        return true;
    if (consignment.state == step::kFailed || (consignment.state == step::kSent && attempts >= 2))
        return true;
    if (chat.state == step::kFailed)
        return true;
    return remoteRow.state == step::kFailed || remoteRow.state == step::kPending;
}

bool DeliveryJournal::EnsureTables(LocalStore& store, QString* error) {
    if (!store.IsOpen()) {
        if (error)
            *error = QStringLiteral("the store is not open");
        return false;
    }
    QSqlDatabase db = store.Database();
    for (const QString& statement : TableStatements()) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool DeliveryJournal::Ready() const {
    if (!store_.IsOpen())
        return false;
    if (ready_)
        return true;
    QSqlQuery q = store_.Prepare(
        QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"));
    q.addBindValue(kJournal);
    ready_ = q.exec() && q.next() && q.value(0).toInt() == 1;
    return ready_;
}

std::optional<JournalEntry> DeliveryJournal::Find(const QString& orderNumber) {
    lastError_.clear();
    QString error;
    QSqlQuery q = store_.Prepare(QStringLiteral("select %1 from %2 where \"订单编号\" = ?")
                                     .arg(SelectColumns(), QuotedName(kJournal)),
                                 &error);
    if (!error.isEmpty()) {
        lastError_ = error;
        return std::nullopt;
    }
    q.addBindValue(orderNumber);
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return EntryFromRow(q);
}

StoreResult DeliveryJournal::Write(const JournalEntry& entry, bool insert, qint64* insertedId) {
    QString statement;
    if (insert) {
        QStringList names, marks;
        for (const QString& c : JournalColumns()) {
            names.append(QuotedName(c));
            marks.append(QStringLiteral("?"));
        }
        statement = QStringLiteral("insert into %1(%2) values (%3)")
                        .arg(QuotedName(kJournal), names.join(QLatin1Char(',')),
                             marks.join(QLatin1Char(',')));
    } else {
        QStringList sets;
        for (const QString& c : JournalColumns())
            sets.append(QuotedName(c) + QStringLiteral(" = ?"));
        statement = QStringLiteral("update %1 set %2 where \"订单编号\" = ?")
                        .arg(QuotedName(kJournal), sets.join(QLatin1Char(',')));
    }
    QString error;
    QSqlQuery q = store_.Prepare(statement, &error);
    if (!error.isEmpty())
        return {false, 0, error};
    QVariantList values = RowValues(entry);
    if (!insert)
        values.append(entry.orderNumber);
    Bind(q, values);
    if (!q.exec())
        return {false, 0, q.lastError().text()};
    const int rows = q.numRowsAffected();
    if (insertedId)
        *insertedId = q.lastInsertId().toLongLong();
    if (!insert && rows == 0)
        return {false, 0, QStringLiteral("no journal row for order %1").arg(entry.orderNumber)};
    return {true, rows, {}};
}

StoreResult DeliveryJournal::Start(JournalEntry& entry, const KeyRequest& keys) {
    // Once deliveries run, every commit still reaches the disk, but the rollback journal beside
    // the file (MDBfahuo.mdb-journal) is kept and cleared instead of made and deleted at each
    // commit, which a delivery's two commits feel.
    if (!persistentJournal_)
        persistentJournal_ =
            QSqlQuery(store_.Database()).exec(QStringLiteral("PRAGMA journal_mode = PERSIST"));
    StoreTransaction transaction(store_);
    if (!transaction.Active())
        return {false, 0, store_.Database().lastError().text()};
    QString error;
    const std::optional<QStringList> taken = TakeKeysWithin(store_, keys, entry.buyerNick, &error);
    if (!taken)
        return {false, 0, error};
    JournalEntry written = entry;
    written.keys = *taken;
    const StoreResult row = Write(written, true, &written.id);
    if (!row)
        return row;
    if (!transaction.Commit())
        return {false, 0, store_.Database().lastError().text()};
    entry = written;
    return row;
}

StoreResult DeliveryJournal::TakeMissing(JournalEntry& entry, const KeyRequest& keys) {
    KeyRequest owed = keys;
    owed.count = std::min(keys.count, entry.KeysMissing());
    if (!owed.TakesKeys())
        return {true, 0, {}};
    StoreTransaction transaction(store_);
    if (!transaction.Active())
        return {false, 0, store_.Database().lastError().text()};
    QString error;
    const std::optional<QStringList> taken = TakeKeysWithin(store_, owed, entry.buyerNick, &error);
    if (!taken)
        return {false, 0, error};
    if (taken->isEmpty())
        return {true, 0, {}};
    JournalEntry written = entry;
    written.keys += *taken;
    const StoreResult row = Write(written, false);
    if (!row)
        return row;
    if (!transaction.Commit())
        return {false, 0, store_.Database().lastError().text()};
    entry = written;
    return {true, int(taken->size()), {}};
}

QStringList DeliveryJournal::PeekKeys(const KeyRequest& keys) {
    return fahuo::PeekKeys(store_, keys).value_or(QStringList{});
}

// Keys are only ever added to an entry (Start, TakeMissing). A delivery that read its entry
// before the seller took missing keys for the same order, in the middle of its waits, must not
// write the shorter list back: one statement keeps the keys the row holds by now, with their
// text, and works out whether a key is still owed from whichever list is longer.
StoreResult DeliveryJournal::Save(const JournalEntry& entry) {
    QStringList sets;
    QVariantList values = RowValues(entry);
    const qsizetype keysAt = JournalColumns().indexOf(QStringLiteral("卡密"));
    const qsizetype foundAt = JournalColumns().indexOf(QStringLiteral("已发"));
    const qsizetype textAt = JournalColumns().indexOf(QStringLiteral("卡密文本"));
    const qsizetype problemAt = JournalColumns().indexOf(QStringLiteral("有问题"));
    JournalEntry allKeys = entry;
    allKeys.keysOwed = 0;  // the steps alone; the keys are judged in the statement
    QVariantList bound;
    for (qsizetype i = 0; i < JournalColumns().size(); ++i) {
        const QString column = QuotedName(JournalColumns()[i]);
        if (i == keysAt || i == textAt) {
            sets.append(
                QStringLiteral("%1 = CASE WHEN \"已发\" > ? THEN %1 ELSE ? END").arg(column));
            bound += {qint64(entry.keys.size()), values[i]};
        } else if (i == foundAt) {
            sets.append(QStringLiteral("%1 = max(%1, ?)").arg(column));
            bound += values[i];
        } else if (i == problemAt) {
            sets.append(QStringLiteral("%1 = CASE WHEN ? OR \"应发\" > max(\"已发\", ?) THEN 1 "
                                       "ELSE 0 END")
                            .arg(column));
            bound += {allKeys.HasProblem() ? 1 : 0, qint64(entry.keys.size())};
        } else {
            sets.append(column + QStringLiteral(" = ?"));
            bound += values[i];
        }
    }
    bound += entry.orderNumber;
    QString error;
    QSqlQuery q = store_.Prepare(QStringLiteral("update %1 set %2 where \"订单编号\" = ?")
                                     .arg(QuotedName(kJournal), sets.join(QLatin1Char(','))),
                                 &error);
    if (!error.isEmpty())
        return {false, 0, error};
    Bind(q, bound);
    if (!q.exec())
        return {false, 0, q.lastError().text()};
    if (q.numRowsAffected() == 0)
        return {false, 0, QStringLiteral("no journal row for order %1").arg(entry.orderNumber)};
    return {true, q.numRowsAffected(), {}};
}

int DeliveryJournal::ConfirmConsignments(const QStringList& listedOrderNumbers) {
    QSqlQuery q = store_.Prepare(
        QStringLiteral("select \"订单编号\" from %1 where \"发货\" = ?").arg(QuotedName(kJournal)));
    q.addBindValue(step::kSent);
    if (!q.exec())
        return 0;
    const QSet<QString> listed(listedOrderNumbers.begin(), listedOrderNumbers.end());
    QStringList gone;
    while (q.next()) {
        const QString number = q.value(0).toString();
        if (!listed.contains(number))
            gone.append(number);
    }
    q.finish();
    if (gone.isEmpty())
        return 0;
    // All of a pass's confirmations in one commit.
    StoreTransaction transaction(store_);
    if (!transaction.Active())
        return 0;
    int confirmed = 0;
    for (const QString& number : gone) {
        std::optional<JournalEntry> e = Find(number);
        if (!e)
            continue;
        e->consignment.state = step::kConfirmed;
        if (Save(*e))
            ++confirmed;
    }
    return transaction.Commit() ? confirmed : 0;
}

QList<JournalEntry> DeliveryJournal::List(const JournalFilter& filter, qint64 beforeId, int limit) {
    lastError_.clear();
    QVariantList values;
    QString where = FilterClause(filter, &values);
    if (beforeId > 0) {
        where += (where.isEmpty() ? QString() : QStringLiteral(" and ")) + QStringLiteral("id < ?");
        values.append(beforeId);
    }
    QSqlQuery q =
        store_.Prepare(QStringLiteral("select %1 from %2%3 order by id desc limit ?")
                           .arg(SelectColumns(), QuotedName(kJournal),
                                where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    q.setForwardOnly(true);
    values.append(limit);
    Bind(q, values);
    QList<JournalEntry> entries;
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return entries;
    }
    while (q.next())
        entries.append(EntryFromRow(q));
    return entries;
}

qint64 DeliveryJournal::Count(const JournalFilter& filter) {
    QVariantList values;
    const QString where = FilterClause(filter, &values);
    QSqlQuery q =
        store_.Prepare(QStringLiteral("select count(*) from %1%2")
                           .arg(QuotedName(kJournal),
                                where.isEmpty() ? QString() : QStringLiteral(" where ") + where));
    Bind(q, values);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

QList<StockLine> DeliveryJournal::Stock() {
    QList<StockLine> lines;
    const auto products = store_.Select(table::kProducts, ProductColumnNames());
    if (!products)
        return lines;
    QSqlQuery count =
        store_.Prepare(QStringLiteral("select count(*) from %1 where \"产品\" = ? and \"使用\" = ?")
                           .arg(QuotedName(table::kCountKeys)));
    QSqlQuery card = store_.Prepare(
        QStringLiteral(
            "select count(*) from %1 where \"产品\" = ? and \"卡期\" = ? and \"使用\" = ?")
            .arg(QuotedName(table::kCardKeys)));
    for (const QStringList& fields : *products) {
        const QString title = fields.value(0);
        const QString method = fields.value(1);
        if (method == QStringLiteral("直接计数")) {
            count.addBindValue(title);
            count.addBindValue(kUnused);
            if (count.exec() && count.next())
                lines.append({title, method, {}, count.value(0).toLongLong()});
            count.finish();
        } else if (method == QStringLiteral("卡密有卡期") ||
                   method == QStringLiteral("卡密多规格可多张")) {
            for (const QString& period : PeriodsOfProduct(fields)) {
                card.addBindValue(title);
                card.addBindValue(period);
                card.addBindValue(kUnused);
                if (card.exec() && card.next())
                    lines.append({title, method, period, card.value(0).toLongLong()});
                card.finish();
            }
        }
    }
    return lines;
}

qint64 DeliveryJournal::StockThreshold() {
    QSqlQuery q = store_.Prepare(
        QStringLiteral("select \"值\" from %1 where \"名称\" = ?").arg(QuotedName(kSettings)));
    q.addBindValue(kThresholdName);
    if (!q.exec() || !q.next())
        return kDefaultStockThreshold;
    bool ok = false;
    const qint64 value = q.value(0).toString().toLongLong(&ok);
    return ok && value >= 0 ? value : kDefaultStockThreshold;
}

bool DeliveryJournal::SetStockThreshold(qint64 threshold) {
    QSqlQuery q =
        store_.Prepare(QStringLiteral("insert or replace into %1(\"名称\", \"值\") values (?, ?)")
                           .arg(QuotedName(kSettings)));
    q.addBindValue(kThresholdName);
    q.addBindValue(QString::number(std::max<qint64>(0, threshold)));
    return q.exec();
}

QString StepText(const StepOutcome& o) {
    auto with = [&o](const QString& text) {
        return o.detail.isEmpty() ? text : text + QStringLiteral("：") + o.detail;
    };
    if (o.state == step::kNotYet)
        return QStringLiteral("未进行");
    if (o.state == step::kOff)
        return QStringLiteral("开关关闭");
    if (o.state == step::kSent)
        return with(QStringLiteral("已发出"));
    if (o.state == step::kFailed)
        return with(QStringLiteral("失败"));
    if (o.state == step::kNoMailbox)
        return QStringLiteral("没有发件箱");
    if (o.state == step::kConfirmed)
        return QStringLiteral("已确认（订单已离开待发货列表）");
    if (o.state == step::kTyped)
        return QStringLiteral("已发送");
    if (o.state == step::kWritten)
        return QStringLiteral("已写入");
    if (o.state == step::kPending)
        return QStringLiteral("写入中断，下次发货时核对");
    if (o.state == step::kNone)
        return QStringLiteral("不需要");
    return with(o.state);
}

}  // namespace fahuo
