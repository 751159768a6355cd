#include "store/JournalRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "store/LocalStore.h"
#include "store/StoreSchema.h"

namespace fahuo::journal_rows {
namespace {

const QString kOrderNumber = QStringLiteral("订单编号");
const QString kOrderId = QStringLiteral("订单id");

const QSet<QString>& IntegerColumns() {
    static const QSet<QString> columns = {
        QStringLiteral("数量"),     QStringLiteral("应发"),     QStringLiteral("已发"),
        QStringLiteral("天数"),     QStringLiteral("尝试次数"), QStringLiteral("有问题"),
        QStringLiteral("已计数"),   QStringLiteral("下次尝试"), QStringLiteral("失败起始"),
        QStringLiteral("重试次数"),
    };
    return columns;
}

QString ColumnDefinition(const QString& c) {
    if (c == kOrderNumber)
        return QStringLiteral("%1 TEXT NOT NULL CHECK(%1 <> '')").arg(QuotedName(c));
    return QuotedName(c) + (IntegerColumns().contains(c)
                                ? QStringLiteral(" INTEGER NOT NULL DEFAULT 0")
                                : QStringLiteral(" TEXT NOT NULL DEFAULT ''"));
}

QString CreateJournal(const QString& name) {
    QStringList parts{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const QString& c : Columns())
        parts.append(ColumnDefinition(c));
    parts.append(
        QStringLiteral("UNIQUE(%1, %2)").arg(QuotedName(kOrderNumber), QuotedName(kOrderId)));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QuotedName(name), parts.join(QStringLiteral(", ")));
}

QStringList IndexStatements() {
    const QString journal = QuotedName(kJournal);
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"发货记录_发货\" ON %1(\"发货\")").arg(journal),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"发货记录_有问题\" ON %1(\"有问题\")")
            .arg(journal),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"发货记录_状态\" ON %1(\"状态\", \"下次尝试\")")
            .arg(journal),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "\"记录\" INTEGER NOT NULL, \"时间\" TEXT NOT NULL DEFAULT '', \"步骤\" "
                       "TEXT NOT NULL DEFAULT '', \"结果\" TEXT NOT NULL DEFAULT '', \"说明\" "
                       "TEXT NOT NULL DEFAULT '', \"收件人\" TEXT NOT NULL DEFAULT '')")
            .arg(QuotedName(kAttempts)),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"发货步骤_记录\" ON %1(\"记录\")")
            .arg(QuotedName(kAttempts)),
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"名称\" TEXT PRIMARY KEY, \"值\" TEXT NOT "
                       "NULL DEFAULT '')")
            .arg(QuotedName(kSettings)),
    };
}

bool Run(LocalStore& store, const QString& statement, QString* error) {
    QSqlQuery q(store.Database());
    if (q.exec(statement))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

QStringList TableColumns(LocalStore& store, const QString& table) {
    QStringList columns;
    QSqlQuery q = store.Prepare(QStringLiteral("select name from pragma_table_info(?)"));
    q.addBindValue(table);
    if (q.exec()) {
        while (q.next())
            columns.append(q.value(0).toString());
    }
    return columns;
}

// The first shape of the table kept one row per order number: 订单编号 alone was unique.
bool KeyedByOrderNumberAlone(LocalStore& store) {
    QSqlQuery list =
        store.Prepare(QStringLiteral("select name from pragma_index_list(?) where \"unique\" = 1"));
    list.addBindValue(kJournal);
    if (!list.exec())
        return false;
    QStringList unique;
    while (list.next())
        unique.append(list.value(0).toString());
    for (const QString& index : unique) {
        QSqlQuery info = store.Prepare(QStringLiteral("select name from pragma_index_info(?)"));
        info.addBindValue(index);
        QStringList columns;
        if (info.exec()) {
            while (info.next())
                columns.append(info.value(0).toString());
        }
        if (columns == QStringList{kOrderNumber})
            return true;
    }
    return false;
}

// Copies the rows into a table of the present shape, in one transaction with the caller.
bool Rebuild(LocalStore& store, QString* error) {
    const QString building = kJournal + QStringLiteral("_新");
    const QStringList present = TableColumns(store, kJournal);
    QStringList common{QStringLiteral("id")};
    for (const QString& c : Columns()) {
        if (present.contains(c))
            common.append(QuotedName(c));
    }
    const QString kept = common.join(QStringLiteral(", "));
    return Run(store, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QuotedName(building)), error) &&
           Run(store, CreateJournal(building), error) &&
           Run(store,
               QStringLiteral("INSERT INTO %1(%2, \"状态\") SELECT %2, CASE WHEN \"有问题\" = 1 "
                              "THEN 'waiting' ELSE 'done' END FROM %3")
                   .arg(QuotedName(building), kept, QuotedName(kJournal)),
               error) &&
           Run(store, QStringLiteral("DROP TABLE %1").arg(QuotedName(kJournal)), error) &&
           Run(store,
               QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                   .arg(QuotedName(building), QuotedName(kJournal)),
               error);
}

}  // namespace

const QStringList& Columns() {
    static const QStringList columns = {
        kOrderNumber,
        kOrderId,
        QStringLiteral("买家"),
        QStringLiteral("买家邮箱"),
        QStringLiteral("宝贝标题"),
        QStringLiteral("单价"),
        QStringLiteral("数量"),
        QStringLiteral("金额"),
        QStringLiteral("产品"),
        QStringLiteral("方式"),
        QStringLiteral("卡密"),
        QStringLiteral("应发"),
        QStringLiteral("已发"),
        QStringLiteral("卡期"),
        QStringLiteral("卡密文本"),
        QStringLiteral("天数"),
        QStringLiteral("开始"),
        QStringLiteral("结束"),
        QStringLiteral("购买数"),
        QStringLiteral("赠送数"),
        QStringLiteral("类型"),
        QStringLiteral("邮件"),
        QStringLiteral("邮件说明"),
        QStringLiteral("发货"),
        QStringLiteral("发货说明"),
        QStringLiteral("千牛"),
        QStringLiteral("千牛说明"),
        QStringLiteral("网站"),
        QStringLiteral("网站说明"),
        QStringLiteral("收件人"),
        QStringLiteral("邮件标题"),
        QStringLiteral("邮件内容"),
        QStringLiteral("邮件附件"),
        QStringLiteral("千牛内容"),
        QStringLiteral("首次发货"),
        QStringLiteral("最后尝试"),
        QStringLiteral("尝试次数"),
        QStringLiteral("有问题"),
        QStringLiteral("状态"),
        QStringLiteral("说明"),
        QStringLiteral("已计数"),
        QStringLiteral("下次尝试"),
        QStringLiteral("失败起始"),
        QStringLiteral("重试次数"),
    };
    return columns;
}

const QString& SelectColumns() {
    static const QString columns = [] {
        QStringList names{QStringLiteral("id")};
        for (const QString& c : Columns())
            names.append(QuotedName(c));
        return names.join(QStringLiteral(", "));
    }();
    return columns;
}

QString KeysJson(const QStringList& keys) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

namespace {
QStringList KeysFromJson(const QString& text) {
    QStringList keys;
    for (const QJsonValue& v : QJsonDocument::fromJson(text.toUtf8()).array())
        keys.append(v.toString());
    return keys;
}
}  // namespace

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
            e.HasProblem() ? 1 : 0,
            e.status,
            e.note,
            e.counted ? 1 : 0,
            e.nextTry,
            e.failingSince,
            e.retries};
}

JournalEntry EntryFromRow(const SqlStatement& q) {
    int i = 0;
    auto text = [&q, &i] { return q.Text(i++); };
    auto number = [&q, &i] { return q.Integer(i++); };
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
    ++i;  // 有问题 is worked out from the rest
    e.status = text();
    e.note = text();
    e.counted = number() != 0;
    e.nextTry = number();
    e.failingSince = number();
    e.retries = int(number());
    return e;
}

void Bind(SqlStatement& q, const QVariantList& values) {
    int at = 1;
    for (const QVariant& v : values) {
        switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                q.Bind(at++, v.toLongLong());
                break;
            default:
                q.Bind(at++, v.toString());
        }
    }
}

// Whether every table, column and index of the journal is there as this program makes them.
bool UpToDate(LocalStore& store, const QStringList& present) {
    for (const QString& c : Columns()) {
        if (!present.contains(c))
            return false;
    }
    if (KeyedByOrderNumberAlone(store))
        return false;
    QSqlQuery q = store.Prepare(
        QStringLiteral("select count(*) from sqlite_master where name in (?, ?, ?, ?, ?, ?)"));
    for (const char* name :
         {"发货记录_发货", "发货记录_有问题", "发货记录_状态", "发货步骤", "发货步骤_记录", "设置"})
        q.addBindValue(QString::fromUtf8(name));
    return q.exec() && q.next() && q.value(0).toInt() == 6;
}

bool Ensure(LocalStore& store, QString* error) {
    if (!store.IsOpen()) {
        if (error)
            *error = QStringLiteral("the store is not open");
        return false;
    }
    const QStringList present = TableColumns(store, kJournal);
    // A store that needs nothing is left alone: no write lock, and a read-only one still reads.
    if (UpToDate(store, present))
        return true;
    const bool exists = !present.isEmpty();
    StoreTransaction transaction(store);
    if (!transaction.Active()) {
        if (error)
            *error = store.LastError();
        return false;
    }
    bool ok = true;
    if (!exists) {
        ok = Run(store, CreateJournal(kJournal), error);
    } else if (KeyedByOrderNumberAlone(store)) {
        ok = Rebuild(store, error);
    } else {
        // Columns added since the table was made come with their defaults.
        for (const QString& c : Columns()) {
            if (ok && !present.contains(c))
                ok = Run(store,
                         QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                             .arg(QuotedName(kJournal), ColumnDefinition(c)),
                         error);
        }
    }
    for (const QString& statement : IndexStatements()) {
        if (ok)
            ok = Run(store, statement, error);
    }
    if (!ok)
        return false;
    if (!transaction.Commit()) {
        if (error)
            *error = store.LastError();
        return false;
    }
    return true;
}

}  // namespace fahuo::journal_rows
