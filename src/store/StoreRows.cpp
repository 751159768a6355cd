// The store's operations on rows of its four tables: the maintenance pages' changes, their
// reads and exports, and the bulk paste.
#include <sqlite3.h>

#include <cstring>

#include "store/LocalStore.h"
#include "store/StoreSchema.h"

namespace fahuo {
namespace {

QString WhereClause(const StoreCondition& where) {
    return QStringLiteral(" where %1 %2 ?").arg(QuotedName(where.column), where.op);
}

bool KnownColumns(const QString& table, const QStringList& columns) {
    if (!TableSchemaFor(table))
        return false;
    for (const QString& c : columns) {
        if (!HasColumn(table, c))
            return false;
    }
    return true;
}

bool KnownCondition(const QString& table, const StoreCondition& where) {
    return HasColumn(table, where.column) && AllowedOperators().contains(where.op);
}

QString JoinedNames(const QStringList& columns, const QString& suffix = {}) {
    QStringList names;
    for (const QString& c : columns)
        names.append(QuotedName(c) + suffix);
    return names.join(QStringLiteral(", "));
}

QString InsertStatement(const QString& table, const QStringList& columns) {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("insert into %1(%2) values (%3)")
        .arg(QuotedName(table), JoinedNames(columns), marks.join(QLatin1Char(',')));
}

// The texts as a JSON array of strings, in UTF-8.
QByteArray JsonTextArray(const QStringList& texts) {
    QByteArray json;
    qsizetype size = 2;
    for (const QString& t : texts)
        size += t.size() + 3;
    json.reserve(size + size / 8);
    json += '[';
    for (const QString& t : texts) {
        if (json.size() > 1)
            json += ',';
        json += '"';
        for (const char c : t.toUtf8()) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (byte < 0x20) {
                json += QByteArrayLiteral("\\u00");
                json += "0123456789abcdef"[byte >> 4];
                json += "0123456789abcdef"[byte & 15];
            } else {
                json += c;
            }
        }
        json += '"';
    }
    json += ']';
    return json;
}

// Whether changes to the table change what the stock shows.
bool ShapesStock(const QString& table) {
    return table == table::kCardKeys || table == table::kCountKeys || table == table::kProducts;
}

StoreResult Refused(const QString& why) {
    return {false, 0, why};
}

// A value of a condition: a whole number (an id) as a number, anything else as its text.
void BindValue(SqlStatement& statement, int parameter, const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            statement.Bind(parameter, value.toLongLong());
            break;
        default:
            statement.Bind(parameter, value.toString());
    }
}

}  // namespace

StoreResult LocalStore::Insert(const QString& table, const QStringList& columns,
                               const QStringList& values) {
    if (!KnownColumns(table, columns) || columns.size() != values.size())
        return Refused(QStringLiteral("unknown table or columns"));
    return Write([&] {
        SqlStatement q = Statement(InsertStatement(table, columns));
        if (!q.Valid())
            return Refused(q.Error());
        for (int i = 0; i < values.size(); ++i)
            q.Bind(i + 1, values[i]);
        const StoreResult added = Run(q);
        if (added && (table == table::kCardKeys || table == table::kCountKeys)) {
            // One key added: its line goes up by one if it is unused.
            auto value = [&](const char* column) {
                return values.value(columns.indexOf(QString::fromUtf8(column)));
            };
            if (value("使用") == kUnused)
                stock_.Change(table, value("产品"),
                              table == table::kCardKeys ? value("卡期") : QString(), 1);
        } else if (ShapesStock(table)) {
            stock_.Forget();
        }
        return added;
    });
}

StoreResult LocalStore::InsertRows(const QString& table, const QStringList& columns,
                                   const QList<QStringList>& rows) {
    qsizetype i = 0;
    return InsertRows(table, columns, [&](QStringList* row) {
        if (i == rows.size())
            return false;
        *row = rows[i++];
        return true;
    });
}

namespace {

// One row of a series: skipped when the store refuses it (a repeated or empty key, a rule of
// the table), the end of the series on any other failure (the disk, the lock).
enum class RowOutcome { Added, Refused, Failed };

RowOutcome InsertRow(SqlStatement& q) {
    if (q.Run())
        return RowOutcome::Added;
    return q.ErrorCode() == SQLITE_CONSTRAINT ? RowOutcome::Refused : RowOutcome::Failed;
}

}  // namespace

StoreResult LocalStore::InsertRows(const QString& table, const QStringList& columns,
                                   const std::function<bool(QStringList* row)>& next) {
    if (!KnownColumns(table, columns))
        return Refused(QStringLiteral("unknown table or columns"));
    if (ShapesStock(table))
        stock_.Forget();
    return Write([&] {
        SqlStatement q = Statement(InsertStatement(table, columns));
        if (!q.Valid())
            return Refused(q.Error());
        int added = 0;
        QStringList row;
        while (next(&row)) {
            if (row.size() != columns.size())
                continue;
            for (int i = 0; i < row.size(); ++i)
                q.Bind(i + 1, row[i]);
            const RowOutcome outcome = InsertRow(q);
            if (outcome == RowOutcome::Failed)
                return FailureOfStatement(q);
            added += outcome == RowOutcome::Added;
            q.Reset();
        }
        return StoreResult{true, added, {}};
    });
}

StoreResult LocalStore::InsertKeys(const QString& table, const QString& keyColumn,
                                   const QStringList& keys, const QStringList& columns,
                                   const QStringList& values) {
    if (!KnownColumns(table, columns + QStringList{keyColumn}) || columns.size() != values.size())
        return Refused(QStringLiteral("unknown table or columns"));
    if (ShapesStock(table))
        stock_.Forget();
    // The keys travel as one bound value, a JSON array the engine reads itself, into one
    // statement: a statement per key would cost more than the rows it writes.
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks.append(QStringLiteral("?%1").arg(i + 2));
    const QString statement =
        QStringLiteral("insert or ignore into %1(%2) select value%3 from json_each(?1)")
            .arg(QuotedName(table), JoinedNames(QStringList{keyColumn} + columns),
                 marks.isEmpty() ? QString()
                                 : QStringLiteral(", ") + marks.join(QStringLiteral(", ")));
    const QByteArray json = JsonTextArray(keys);
    return Write([&] {
        SqlStatement q = Statement(statement);
        if (!q.Valid())
            return Refused(q.Error());
        q.BindUtf8(1, json);
        for (int i = 0; i < values.size(); ++i)
            q.Bind(i + 2, values[i]);
        return Run(q);
    });
}

int LocalStore::InsertEach(const QString& table, const QStringList& columns,
                           const QList<QStringList>& rows) {
    const StoreResult r = InsertRows(table, columns, rows);
    return r ? r.rowsAffected : 0;
}

int LocalStore::InsertEach(const QString& table, const QStringList& columns,
                           const std::function<bool(QStringList* row)>& next) {
    const StoreResult r = InsertRows(table, columns, next);
    return r ? r.rowsAffected : 0;
}

StoreResult LocalStore::Update(const QString& table, const QStringList& columns,
                               const QStringList& values, const StoreCondition& where) {
    if (!KnownColumns(table, columns) || columns.size() != values.size() ||
        !KnownCondition(table, where))
        return Refused(QStringLiteral("unknown table, columns or condition"));
    if (ShapesStock(table))
        stock_.Forget();
    return Write([&] {
        SqlStatement q =
            Statement(QStringLiteral("update %1 set %2%3")
                          .arg(QuotedName(table), JoinedNames(columns, QStringLiteral("=?")),
                               WhereClause(where)));
        if (!q.Valid())
            return Refused(q.Error());
        int i = 1;
        for (const QString& v : values)
            q.Bind(i++, v);
        BindValue(q, i, where.value);
        return Run(q);
    });
}

StoreResult LocalStore::Delete(const QString& table, const StoreCondition& where) {
    if (!KnownCondition(table, where))
        return Refused(QStringLiteral("unknown table or condition"));
    if (ShapesStock(table))
        stock_.Forget();
    return Write([&] {
        SqlStatement q = Statement(
            QStringLiteral("delete from %1%2").arg(QuotedName(table), WhereClause(where)));
        if (!q.Valid())
            return Refused(q.Error());
        BindValue(q, 1, where.value);
        return Run(q);
    });
}

StoreResult LocalStore::DeleteAll(const QString& table) {
    if (!TableSchemaFor(table))
        return Refused(QStringLiteral("unknown table"));
    if (ShapesStock(table))
        stock_.Forget();
    return Write([&] {
        SqlStatement q = Statement(QStringLiteral("delete from %1").arg(QuotedName(table)));
        if (!q.Valid())
            return Refused(q.Error());
        return Run(q);
    });
}

namespace {

// In the order the rows were stored, as the views show them: left alone, the engine would follow
// whichever index it picks.
QString SelectStatement(const QString& table, const QStringList& columns,
                        const std::optional<StoreCondition>& where) {
    return QStringLiteral("select %1 from %2%3 order by \"id\"")
        .arg(JoinedNames(columns), QuotedName(table), where ? WhereClause(*where) : QString());
}

}  // namespace

std::optional<QList<QStringList>> LocalStore::Select(const QString& table,
                                                     const QStringList& columns,
                                                     const std::optional<StoreCondition>& where) {
    if (!open_ || !KnownColumns(table, columns) || (where && !KnownCondition(table, *where)))
        return std::nullopt;
    SqlStatement q = Statement(SelectStatement(table, columns, where));
    if (!q.Valid())
        return std::nullopt;
    if (where)
        BindValue(q, 1, where->value);
    QList<QStringList> rows;
    const int n = static_cast<int>(columns.size());
    while (q.Next()) {
        QStringList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q.Text(i));
        rows.append(std::move(row));
    }
    if (q.Failed()) {
        lastError_ = q.Error();
        return std::nullopt;
    }
    return rows;
}

std::optional<QByteArray> LocalStore::ColumnLines(const QString& table, const QString& column,
                                                  const std::optional<StoreCondition>& where) {
    if (!open_ || !KnownColumns(table, {column}) || (where && !KnownCondition(table, *where)))
        return std::nullopt;
    SqlStatement q = Statement(SelectStatement(table, {column}, where));
    if (!q.Valid())
        return std::nullopt;
    if (where)
        BindValue(q, 1, where->value);
    // Copied straight into one buffer that doubles as it fills: appending to a QByteArray row by
    // row costs several times the reading.
    QByteArray lines(64 * 1024, Qt::Uninitialized);
    qsizetype used = 0;
    while (q.Next()) {
        const QByteArrayView text = q.Utf8(0);
        if (used + text.size() + 2 > lines.size())
            lines.resize(2 * (used + text.size() + 2));
        char* at = lines.data() + used;
        if (!text.isEmpty())
            std::memcpy(at, text.data(), size_t(text.size()));
        at[text.size()] = '\r';
        at[text.size() + 1] = '\n';
        used += text.size() + 2;
    }
    lines.truncate(used);
    if (q.Failed()) {
        lastError_ = q.Error();
        return std::nullopt;
    }
    return lines;
}

std::optional<QStringList> LocalStore::ReadProduct(const QString& title) {
    SqlStatement q =
        Statement(QStringLiteral("select %1 from %2 where \"产品\" = ? limit 1")
                      .arg(JoinedNames(ProductColumnNames()), QuotedName(table::kProducts)));
    q.Bind(1, title);
    if (!q.Next())
        return std::nullopt;
    QStringList fields;
    for (int i = 0; i < ProductColumnNames().size(); ++i)
        fields.append(q.Text(i));
    return fields;
}

}  // namespace fahuo
