// What the journal page and the command line read from the journal: the lists with their
// filters, the stock against its threshold.
#include <QSqlError>
#include <QSqlQuery>

#include "store/DeliveryJournal.h"
#include "store/JournalRows.h"
#include "store/StoreSchema.h"
#include "text/TextRules.h"

namespace fahuo {

using namespace journal_rows;

namespace {

const QString kThresholdName = QStringLiteral("库存提醒");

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

QString WhereOf(const QString& clause) {
    return clause.isEmpty() ? QString() : QStringLiteral(" where ") + clause;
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

QList<JournalEntry> DeliveryJournal::List(const JournalFilter& filter, qint64 beforeId, int limit) {
    lastError_.clear();
    QVariantList values;
    QString where = FilterClause(filter, &values);
    if (beforeId > 0) {
        where += (where.isEmpty() ? QString() : QStringLiteral(" and ")) + QStringLiteral("id < ?");
        values.append(beforeId);
    }
    QSqlQuery q = store_.Prepare(QStringLiteral("select %1 from %2%3 order by id desc limit ?")
                                     .arg(SelectColumns(), QuotedName(kJournal), WhereOf(where)));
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
    QSqlQuery q = store_.Prepare(
        QStringLiteral("select count(*) from %1%2").arg(QuotedName(kJournal), WhereOf(where)));
    Bind(q, values);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

bool DeliveryJournal::ForEach(const JournalFilter& filter,
                              const std::function<void(const JournalEntry&)>& each) {
    lastError_.clear();
    QVariantList values;
    const QString where = FilterClause(filter, &values);
    QSqlQuery q = store_.Prepare(QStringLiteral("select %1 from %2%3 order by id")
                                     .arg(SelectColumns(), QuotedName(kJournal), WhereOf(where)));
    q.setForwardOnly(true);
    Bind(q, values);
    if (!q.exec()) {
        lastError_ = q.lastError().text();
        return false;
    }
    while (q.next())
        each(EntryFromRow(q));
    return true;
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

}  // namespace fahuo
