#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "support/HostProcess.h"
#include "support/TestPaths.h"

namespace fahuo::test {

// The rows of a CSV file as Python's csv module reads them (tests/support/read-csv.py); empty
// when the file is missing, has no byte-order mark or is not UTF-8.
inline QList<QStringList> CsvRows(const QString& path) {
    HostProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {SourcePath(QStringLiteral("tests/support/read-csv.py")), path});
    reader.waitForFinished(30000);
    QList<QStringList> rows;
    if (reader.exitCode() != 0)
        return rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& f : row.toArray())
            fields.append(f.toString());
        rows.append(fields);
    }
    return rows;
}

}  // namespace fahuo::test
