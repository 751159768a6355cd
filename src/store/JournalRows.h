#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "store/JournalEntry.h"
#include "store/SqlStatement.h"

namespace fahuo {

class LocalStore;

// How the journal's entries are laid out in MDBfahuo.mdb: the table 发货记录 (one row per
// sub-order), 发货步骤 (every attempt of every step) and 设置 (the stock threshold). For the
// journal's own statements; nothing outside the store library reads the tables directly.
namespace journal_rows {

inline const QString kJournal = QStringLiteral("发货记录");
inline const QString kAttempts = QStringLiteral("发货步骤");
inline const QString kSettings = QStringLiteral("设置");

// The columns of 发货记录 after id, in the order RowValues gives them.
const QStringList& Columns();
// "id", then Columns(), quoted, for a select that EntryFromRow reads.
const QString& SelectColumns();
QVariantList RowValues(const JournalEntry& entry);
JournalEntry EntryFromRow(const SqlStatement& query);

// Makes the tables a store lacks, and brings a journal of one row per order number (the first
// shape of the table) to one row per sub-order: its rows are kept and wait for the seller when
// they had a problem, since an old failure must not set a delivery going by itself.
bool Ensure(LocalStore& store, QString* error);

// Binds each value in turn from the first parameter on: whole numbers as numbers, the rest as
// texts (a null text as an empty one).
void Bind(SqlStatement& query, const QVariantList& values);

QString KeysJson(const QStringList& keys);

}  // namespace journal_rows
}  // namespace fahuo
