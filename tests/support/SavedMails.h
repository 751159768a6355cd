#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>

#include "support/HostProcess.h"

#include "support/TestPaths.h"

namespace fahuo::test {

struct SavedMail {
    QString to, subject, text;
    QList<QPair<QString, QByteArray>> attachments;  // file name and bytes
};

// The mails the SMTP server of ./test saved (FAHUO_SMTP_MAILDIR) whose recipient holds the
// token, in the order they arrived, read back by Python's own MIME parser.
inline QList<SavedMail> SavedMailsTo(const QString& token) {
    HostProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {SourcePath(QStringLiteral("tests/engine/read-mails.py")),
                  qEnvironmentVariable("FAHUO_SMTP_MAILDIR")});
    reader.waitForFinished(30000);
    QList<SavedMail> mails;
    for (const QJsonValue& v : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        const QJsonObject o = v.toObject();
        if (!o[QStringLiteral("to")].toString().contains(token))
            continue;
        SavedMail m{o[QStringLiteral("to")].toString(),
                    o[QStringLiteral("subject")].toString(),
                    o[QStringLiteral("text")].toString(),
                    {}};
        for (const QJsonValue& a : o[QStringLiteral("attachments")].toArray())
            m.attachments.append(
                {a[QStringLiteral("filename")].toString(),
                 QByteArray::fromBase64(a[QStringLiteral("data")].toString().toLatin1())});
        mails.append(m);
    }
    return mails;
}

}  // namespace fahuo::test
