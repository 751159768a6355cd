#include "store/JournalExport.h"

#include <QDir>
#include <QSaveFile>

#include "store/JournalText.h"
#include "text/DateTimeText.h"

namespace fahuo {

JournalExported ExportJournal(DeliveryJournal& journal, const JournalFilter& filter, Clock& clock) {
    constexpr int kBatchRows = 500;
    JournalExported out;
    out.path = QDir(journal.store().DataDir())
                   .filePath(ExportStamp(clock.Now()) + QStringLiteral("发货记录.csv"));
    QSaveFile file(out.path);
    if (!file.open(QIODevice::WriteOnly)) {
        out.error = file.errorString();
        return out;
    }
    auto write = [&file](const QString& line) {
        return file.write((line + QLatin1String("\r\n")).toUtf8()) >= 0;
    };
    bool written = file.write("\xEF\xBB\xBF") == 3 && write(CsvLine(JournalCsvHeader()));
    // Keyset paging by id: entries added meanwhile (a pass runs between the batches) have
    // higher ids and stay out, so none is written twice or skipped.
    qint64 beforeId = 0;
    while (written) {
        const QList<JournalEntry> batch = journal.List(filter, beforeId, kBatchRows);
        if (batch.isEmpty() && !journal.LastError().isEmpty()) {
            out.error = journal.LastError();
            file.cancelWriting();
            return out;
        }
        for (const JournalEntry& e : batch)
            written = written && write(CsvLine(JournalCsvFields(e)));
        out.rows += batch.size();
        if (batch.size() < kBatchRows)
            break;
        beforeId = batch.last().id;
        clock.ProcessEvents();
    }
    if (!written || !file.commit()) {
        out.error = file.errorString();
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace fahuo
