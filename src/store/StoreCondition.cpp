#include "store/StoreCondition.h"

#include "store/StoreSchema.h"
#include "text/TextRules.h"

namespace fahuo {

const QStringList& AllowedOperators() {
    static const QStringList ops = {
        QStringLiteral("="),  QStringLiteral("<>"),   QStringLiteral("!="),
        QStringLiteral("<"),  QStringLiteral(">"),    QStringLiteral("<="),
        QStringLiteral(">="), QStringLiteral("like"), QStringLiteral("not like"),
    };
    return ops;
}

namespace {

struct Checked {
    std::optional<StoreCondition> condition;
    QString problem;
};

Checked Check(const QString& table, const QString& field, const QString& op, const QString& value) {
    const QString column = Trim(field);
    const QString oper = Trim(op).simplified().toLower();
    const QString text = Trim(value);
    if (column.isEmpty() || !HasColumn(table, column)) {
        const TableSchema* schema = TableSchemaFor(table);
        return {std::nullopt,
                QStringLiteral("“%1”不是%2的字段，字段只能是：%3")
                    .arg(column, table,
                         schema ? schema->columns.join(QStringLiteral("、")) : QString())};
    }
    if (!AllowedOperators().contains(oper))
        return {std::nullopt, QStringLiteral("“%1”不能当比较符用，比较符只能是：%2")
                                  .arg(Trim(op), AllowedOperators().join(QLatin1Char(' ')))};
    // id is the one number column: the seller's "id>5" compares numbers, not texts.
    if (column == QLatin1String("id")) {
        bool ok = false;
        const qlonglong id = text.toLongLong(&ok);
        if (!ok)
            return {std::nullopt, QStringLiteral("id只能和整数比较，“%1”不是整数").arg(text)};
        return {StoreCondition{column, oper, id}, {}};
    }
    return {StoreCondition{column, oper, text}, {}};
}

}  // namespace

std::optional<StoreCondition> AdvancedCondition(const QString& table, const QString& field,
                                                const QString& op, const QString& value) {
    return Check(table, field, op, value).condition;
}

QString AdvancedConditionProblem(const QString& table, const QString& field, const QString& op,
                                 const QString& value) {
    return Check(table, field, op, value).problem;
}

}  // namespace fahuo
