// How the store writes its commits: the write-ahead log where it can, the rollback journal
// kept between commits where it cannot, and the plain rollback journal at rest.
#include <sqlite3.h>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include "store/LocalStore.h"

namespace fahuo {

// A commit under the write-ahead log flushes the disk once; the rollback journal flushes it
// several times and is made and removed around each commit. The log needs memory shared by the
// programs using the file, which a folder on another computer cannot give: there the rollback
// journal stays, kept between commits instead of made and removed each time.
void LocalStore::ChooseJournalMode() {
    const QString wanted = onNetworkFolder_ ? QStringLiteral("persist") : QStringLiteral("wal");
    QString error;
    StoreFailure failure = StoreFailure::Refused;
    // Another program reading just now: no wait, the next write asks again.
    sqlite3_busy_timeout(Handle(), 0);
    QString mode = RunJournalMode(onNetworkFolder_ ? QStringLiteral("PRAGMA journal_mode = PERSIST")
                                                   : QStringLiteral("PRAGMA journal_mode = WAL"),
                                  &error, &failure);
    // The log in use must also be readable (shared memory the file system may not give).
    if (error.isEmpty() && mode == QLatin1String("wal")) {
        QSqlQuery q(Database());
        if (!q.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            error = q.lastError().text();
            failure = FailureOfSqliteCode(q.lastError().nativeErrorCode().toInt());
        }
    }
    sqlite3_busy_timeout(Handle(), kReadWaitMs);
    if (failure == StoreFailure::Locked)
        return;
    if (mode != wanted || !error.isEmpty()) {
        journalModeNote_ =
            QStringLiteral(
                "数据库%1用不了预写日志（WAL）%2：仍用回滚日志，每次保存多写几次盘，"
                "一样安全。")
                .arg(QDir::toNativeSeparators(path_),
                     error.isEmpty() ? QString() : QStringLiteral("（%1）").arg(error));
        mode = RunJournalMode(QStringLiteral("PRAGMA journal_mode = PERSIST"), nullptr, nullptr);
    }
    journalModeChosen_ = true;
    journalModeSet_ = mode == QLatin1String("wal") || mode == QLatin1String("persist");
    // Every commit reaches the disk before the program goes on (the log's default may be less).
    Exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

// Runs a journal_mode statement; the mode SQLite answers with is the one now in force,
// whatever was asked for.
QString LocalStore::RunJournalMode(const QString& statement, QString* error,
                                   StoreFailure* failure) {
    QSqlQuery q(Database());
    QString result;
    if (q.exec(statement) && q.next()) {
        result = q.value(0).toString().toLower();
    } else {
        if (error)
            *error = q.lastError().text();
        if (failure)
            *failure = FailureOfSqliteCode(q.lastError().nativeErrorCode().toInt());
    }
    q.finish();
    return result;
}

// At rest the file goes back to the plain rollback journal it was made with: a copy of
// MDBfahuo.mdb alone is then whole, and a folder that later turns read-only still opens.
void LocalStore::LeaveJournalMode() {
    const bool set = journalModeSet_;
    journalModeSet_ = false;
    if (!set || !Handle())
        return;
    sqlite3_busy_timeout(Handle(), 0);
    // Another program still reading the file keeps the log; it is folded in when that one ends.
    RunJournalMode(QStringLiteral("PRAGMA journal_mode = DELETE"), nullptr, nullptr);
}

bool LocalStore::WriteAheadLog() {
    return open_ && RunJournalMode(QStringLiteral("PRAGMA journal_mode"), nullptr, nullptr) ==
                        QLatin1String("wal");
}

}  // namespace fahuo
