#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace fahuo {

// A trigger or a view found in a store file: its name and the table it belongs to (a view's
// own name).
struct ForeignObject {
    QString name;
    QString table;
    bool operator==(const ForeignObject&) const = default;
};

// What a store file holds beyond the SQL the program wrote. The program makes no trigger and no
// view, so every one found is someone else's: a trigger runs with each change the program makes
// (one put taken keys back to 未用), a view reads whatever it was written to read. While
// anything is found, the store writes nothing and nothing is delivered.
struct StoreAudit {
    QList<ForeignObject> triggers;
    QList<ForeignObject> views;

    bool Clean() const { return triggers.isEmpty() && views.isEmpty(); }
    // Everything found, named for the seller: "触发器 t（表 直接计数）、视图 v".
    QString Names() const;
};

// Looks at the schema of an open store; nullopt (with the engine's words) when it cannot be
// read.
std::optional<StoreAudit> AuditStore(const QSqlDatabase& db, QString* error = nullptr);

// The statements that remove what the audit found.
QStringList CleaningStatements(const StoreAudit& audit);

}  // namespace fahuo
