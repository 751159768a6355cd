#include "store/StoreAudit.h"

#include <QSqlError>
#include <QSqlQuery>

#include "store/StoreSchema.h"

namespace fahuo {
namespace {

bool Fail(const QSqlQuery& q, QString* error) {
    if (error)
        *error = q.lastError().text();
    return false;
}

}  // namespace

QString StoreAudit::Names() const {
    QStringList sql;
    for (const ForeignObject& t : triggers)
        sql.append(QStringLiteral("触发器 %1（表 %2）").arg(t.name, t.table));
    for (const ForeignObject& v : views)
        sql.append(QStringLiteral("视图 %1").arg(v.name));
    return sql.join(QStringLiteral("、"));
}

std::optional<StoreAudit> AuditStore(const QSqlDatabase& db, QString* error) {
    StoreAudit audit;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select type, name, tbl_name from sqlite_master where type in "
                               "('trigger', 'view') order by type, name"))) {
        Fail(q, error);
        return std::nullopt;
    }
    while (q.next()) {
        const ForeignObject o{q.value(1).toString(), q.value(2).toString()};
        (q.value(0).toString() == QLatin1String("trigger") ? audit.triggers : audit.views)
            .append(o);
    }
    return audit;
}

QStringList CleaningStatements(const StoreAudit& audit) {
    QStringList statements;
    for (const ForeignObject& t : audit.triggers)
        statements.append(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QuotedName(t.name)));
    for (const ForeignObject& v : audit.views)
        statements.append(QStringLiteral("DROP VIEW IF EXISTS %1").arg(QuotedName(v.name)));
    return statements;
}

}  // namespace fahuo
