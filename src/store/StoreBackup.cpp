#include "store/StoreBackup.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Clock.h"
#include "text/DateTimeText.h"

namespace fahuo {
namespace {

// Pages copied per step: small enough that the window answers between steps.
constexpr int kPagesPerStep = 1024;
constexpr int kBusyPauseMs = 50;

StoreResult Failed(const QString& why, StoreFailure failure = StoreFailure::Refused) {
    return {false, 0, why, failure};
}

}  // namespace

QString BackupFileName(const QDateTime& now) {
    return ExportStamp(now) + QStringLiteral("数据备份.mdb");
}

StoreResult BackupStore(LocalStore& store, const QString& target,
                        const std::function<void()>& between) {
    if (!store.IsOpen() || !store.Handle())
        return Failed(QStringLiteral("数据库没有打开"), StoreFailure::NotOpen);
    const QFileInfo to(target);
    if (to.exists() || QFileInfo(to.absoluteFilePath()) == QFileInfo(store.Path()))
        return Failed(
            QStringLiteral("%1 已经存在，不会被覆盖").arg(QDir::toNativeSeparators(target)));
    const QString part = to.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(part);
    sqlite3* copy = nullptr;
    const QByteArray partName = QDir::toNativeSeparators(part).toUtf8();
    if (sqlite3_open_v2(partName.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString why = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QString();
        sqlite3_close(copy);
        QFile::remove(part);
        return Failed(QStringLiteral("%1 写不进去：%2").arg(QDir::toNativeSeparators(part), why),
                      StoreFailure::ReadOnly);
    }
    QString why;
    int rc = SQLITE_OK;
    if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", store.Handle(), "main")) {
        Clock& clock = store.WaitClock();
        qint64 waited = 0;
        while (true) {
            rc = sqlite3_backup_step(backup, kPagesPerStep);
            if (rc == SQLITE_OK) {
                if (between)
                    between();
                else
                    clock.ProcessEvents();
            } else if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
                       waited < LocalStore::kOpenWaitMs) {
                // Another program is in the middle of its commit: a servicing pause, then on.
                clock.Delay(kBusyPauseMs);
                waited += kBusyPauseMs;
            } else {
                break;
            }
        }
        if (rc != SQLITE_DONE)
            why = QString::fromUtf8(sqlite3_errstr(rc));
        if (sqlite3_backup_finish(backup) != SQLITE_OK && why.isEmpty())
            why = QString::fromUtf8(sqlite3_errmsg(copy));
    } else {
        why = QString::fromUtf8(sqlite3_errmsg(copy));
    }
    // The copy keeps no journal of its own beside it: it is one file.
    if (why.isEmpty() &&
        sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = QString::fromUtf8(sqlite3_errmsg(copy));
    if (sqlite3_close(copy) != SQLITE_OK && why.isEmpty())
        why = QStringLiteral("the copy could not be closed");
    if (why.isEmpty() && !QFile::rename(part, to.absoluteFilePath()))
        why = QStringLiteral("%1 写不进去").arg(QDir::toNativeSeparators(target));
    if (!why.isEmpty()) {
        QFile::remove(part);
        return Failed(why);
    }
    return {true, 0, {}};
}

}  // namespace fahuo
