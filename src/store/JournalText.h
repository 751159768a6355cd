#pragma once

#include <QString>
#include <QStringList>

#include "store/DeliveryJournal.h"

namespace fahuo {

// How the journal page words one entry: the cells of its list row, the details of the selected
// order, and the fields of the CSV export.

// The method with what it bought: "卡密有卡期（卡期30）", "计时网验（30天）", "直接计数".
QString MethodText(const JournalEntry& entry);
// Keys delivered of those owed ("2/3"); empty for an order that owes none.
QString KeysCell(const JournalEntry& entry);
// Every field of the entry, where it stands, every step's outcome in words, the keys, the mail
// as sent, the chat text and the history of attempts; CR LF lines.
QString DetailsText(const JournalEntry& entry, const QList<StepAttempt>& history = {});
// One attempt in a line: "2014-11-14 04:34:42 邮件 已发出：… → buyer@qq.com".
QString AttemptText(const StepAttempt& attempt);

// The export's heading row and one entry's fields in the same order.
const QStringList& JournalCsvHeader();
QStringList JournalCsvFields(const JournalEntry& entry);
// One CSV line without its line break: every field quoted, quotes doubled. A field that starts
// like a formula (=, +, -, @) gets a leading apostrophe, so a buyer's nick or address cannot
// run as a formula when the seller opens the file in Excel or WPS.
QString CsvLine(const QStringList& fields);

}  // namespace fahuo
