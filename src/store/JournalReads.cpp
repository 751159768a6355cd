// What the journal page and the command line read from the journal: the lists with their
// filters, the stock against its threshold.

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
    SqlStatement q =
        store_.Statement(QStringLiteral("select %1 from %2%3 order by id desc limit ?")
                             .arg(SelectColumns(), QuotedName(kJournal), WhereOf(where)));
    values.append(limit);
    Bind(q, values);
    QList<JournalEntry> entries;
    while (q.Next())
        entries.append(EntryFromRow(q));
    if (q.Failed())
        lastError_ = q.Error();
    return entries;
}

qint64 DeliveryJournal::Count(const JournalFilter& filter) {
    QVariantList values;
    const QString where = FilterClause(filter, &values);
    SqlStatement q = store_.Statement(
        QStringLiteral("select count(*) from %1%2").arg(QuotedName(kJournal), WhereOf(where)));
    Bind(q, values);
    return q.Next() ? q.Integer(0) : 0;
}

bool DeliveryJournal::ForEach(const JournalFilter& filter,
                              const std::function<void(const JournalEntry&)>& each) {
    lastError_.clear();
    QVariantList values;
    const QString where = FilterClause(filter, &values);
    SqlStatement q =
        store_.Statement(QStringLiteral("select %1 from %2%3 order by id")
                             .arg(SelectColumns(), QuotedName(kJournal), WhereOf(where)));
    Bind(q, values);
    while (q.Next())
        each(EntryFromRow(q));
    if (q.Failed()) {
        lastError_ = q.Error();
        return false;
    }
    return true;
}

QList<StockLine> DeliveryJournal::Stock() {
    StockTally& tally = store_.Tally();
    tally.SameVersion(store_.DataVersion());
    // Inside a transaction the counts would hold its changes before they are committed.
    const bool keep = !store_.InTransaction();
    QList<StockLine> lines;
    if (tally.Lines()) {
        lines = *tally.Lines();
    } else {
        const auto products = store_.Select(table::kProducts, ProductColumnNames());
        if (!products)
            return lines;
        for (const QStringList& fields : *products) {
            const QString title = fields.value(0);
            const QString method = fields.value(1);
            if (method == QStringLiteral("直接计数")) {
                lines.append({title, method, {}, 0});
            } else if (method == QStringLiteral("卡密有卡期") ||
                       method == QStringLiteral("卡密多规格可多张")) {
                for (const QString& period : PeriodsOfProduct(fields))
                    lines.append({title, method, period, 0});
            }
        }
        if (keep)
            tally.SetLines(lines);
    }
    SqlStatement count = store_.Statement(
        QStringLiteral("select count(*) from %1 where \"产品\" = ? and \"使用\" = ?")
            .arg(QuotedName(table::kCountKeys)));
    SqlStatement card = store_.Statement(
        QStringLiteral(
            "select count(*) from %1 where \"产品\" = ? and \"卡期\" = ? and \"使用\" = ?")
            .arg(QuotedName(table::kCardKeys)));
    QList<StockLine> counted;
    for (StockLine& line : lines) {
        const bool cards = line.method != QStringLiteral("直接计数");
        const QString& table = cards ? table::kCardKeys : table::kCountKeys;
        if (const std::optional<qint64> known = tally.Known(table, line.product, line.period)) {
            line.unused = *known;
            counted.append(line);
            continue;
        }
        SqlStatement& q = cards ? card : count;
        int at = 1;
        q.Bind(at++, line.product);
        if (cards)
            q.Bind(at++, line.period);
        q.Bind(at, kUnused);
        const bool read = q.Next();
        if (read) {
            line.unused = q.Integer(0);
            if (keep)
                tally.Counted(table, line.product, line.period, line.unused);
            counted.append(line);
        }
        q.Reset();
    }
    return counted;
}

qint64 DeliveryJournal::StockThreshold() {
    SqlStatement q = store_.Statement(
        QStringLiteral("select \"值\" from %1 where \"名称\" = ?").arg(QuotedName(kSettings)));
    q.Bind(1, kThresholdName);
    if (!q.Next())
        return kDefaultStockThreshold;
    bool ok = false;
    const qint64 value = q.Text(0).toLongLong(&ok);
    return ok && value >= 0 ? value : kDefaultStockThreshold;
}

bool DeliveryJournal::SetStockThreshold(qint64 threshold) {
    SqlStatement q =
        store_.Statement(QStringLiteral("insert or replace into %1(\"名称\", \"值\") values (?, ?)")
                             .arg(QuotedName(kSettings)));
    q.Bind(1, kThresholdName);
    q.Bind(2, QString::number(std::max<qint64>(0, threshold)));
    return q.Run();
}

}  // namespace fahuo
