#pragma once

#include <QString>

#include "platform/Clock.h"
#include "store/DeliveryJournal.h"

namespace fahuo {

struct JournalExported {
    bool ok = false;
    qint64 rows = 0;
    QString path;
    QString error;  // why the file could not be written
};

// Writes every journal entry the filter lets through, newest first, with every field, to the CSV
// file stamp + "发货记录.csv" in the data folder: UTF-8 with a byte-order mark, so Excel and WPS
// show the Chinese, CR LF rows. The entries are read and written batch by batch with window
// events let through in between; the file appears whole or not at all.
JournalExported ExportJournal(DeliveryJournal& journal, const JournalFilter& filter, Clock& clock);

}  // namespace fahuo
