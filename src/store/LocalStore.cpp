#include "store/LocalStore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <cstring>

#include "store/StoreSchema.h"

namespace fahuo {
namespace {

QString NewConnectionName(const char* purpose) {
    static std::atomic<int> counter{0};
    return QStringLiteral("fahuo-%1-%2").arg(QLatin1String(purpose)).arg(++counter);
}

// A statement that only reads waits this long, blocking, for another program to finish its
// commit; longer holds are met by the servicing lock wait of the writers.
constexpr int kReadWaitMs = 250;
constexpr int kLockRetryMs = 50;
// SQLite releases or rolls back the most recent savepoint of a name, so one name serves every
// nesting depth.
const QString kSavepoint = QStringLiteral("fahuo_nested");

StoreFailure FailureOfCode(int code) {
    switch (code & 0xFF) {
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            return StoreFailure::Locked;
        case 8:   // SQLITE_READONLY: the file cannot be opened for writing
        case 14:  // SQLITE_CANTOPEN: here, the journal beside it cannot be created
            return StoreFailure::ReadOnly;
        default:
            return StoreFailure::Refused;
    }
}

StoreFailure FailureOf(const QSqlError& error) {
    return FailureOfCode(error.nativeErrorCode().toInt());
}

// Removes a connection once nothing uses it any more.
void DropConnection(const QString& name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

QString LocalStore::FileName() {
    return QStringLiteral("MDBfahuo.mdb");
}

LocalStore::LocalStore(Clock* clock) : clock_(clock), connection_(NewConnectionName("store")) {}

Clock& LocalStore::WaitClock() const {
    return clock_ ? *clock_ : ProgramClock();
}

LocalStore::~LocalStore() {
    CloseConnection();
}

// The kept statements go before Qt closes the connection: SQLite keeps a connection with
// statements open.
void LocalStore::CloseConnection() {
    sql_.Detach();
    stock_.Forget();
    keyIndexSchema_ = -1;
    keyTextUnique_.clear();
    if (QSqlDatabase::contains(connection_))
        DropConnection(connection_);
}

QString LocalStore::DataDir() const {
    return QFileInfo(path_).absolutePath();
}

QSqlDatabase LocalStore::Database() const {
    return QSqlDatabase::database(connection_, false);
}

bool LocalStore::Open(const QString& dataDir) {
    const QString path = QDir(dataDir).absoluteFilePath(FileName());
    if (!QFileInfo::exists(path) && !CreateEmptyStore(path, &lastError_)) {
        path_ = path;
        open_ = false;
        return false;
    }
    return OpenExisting(path);
}

bool LocalStore::OpenExisting(const QString& path) {
    open_ = false;
    access_ = StoreAccess::Unusable;
    depth_ = 0;
    committing_ = false;
    path_ = QFileInfo(path).absoluteFilePath();
    CloseConnection();
    if (!QFileInfo(path_).isFile()) {
        lastError_ = QStringLiteral("%1 does not exist").arg(path_);
        return false;
    }
    if (!OpenChecked(path_))
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kReadWaitMs));
    if (!db.open()) {
        lastError_ = db.lastError().text();
        return false;
    }
    sqlite3* handle = SqliteHandleOf(db, &lastError_);
    if (!handle) {
        CloseConnection();
        return false;
    }
    sql_.Attach(handle);
    open_ = true;
    lastError_.clear();
    access_ = ProbeAccess();
    return true;
}

// Whether a change could be written: the write lock is taken and a table created, which needs
// the journal beside the file, then everything is rolled back. A store locked at this moment
// counts as writable; its changes will say so when it stays locked.
StoreAccess LocalStore::ProbeAccess() {
    sqlite3_busy_timeout(Handle(), 0);
    StoreAccess access = StoreAccess::Writable;
    QSqlQuery q(Database());
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (FailureOf(q.lastError()) == StoreFailure::ReadOnly)
            access = StoreAccess::ReadOnly;
    } else {
        QSqlQuery write(Database());
        if (!write.exec(QStringLiteral("CREATE TABLE \"fahuo-write-check\"(x)")) &&
            FailureOf(write.lastError()) == StoreFailure::ReadOnly)
            access = StoreAccess::ReadOnly;
        write.finish();
        q.finish();
        Exec(QStringLiteral("ROLLBACK"));
    }
    sqlite3_busy_timeout(Handle(), kReadWaitMs);
    if (access == StoreAccess::ReadOnly)
        lastError_ = QStringLiteral("%1 cannot be written").arg(path_);
    return access;
}

// Looks at the file through a read-only connection first, so that a file which is not a store
// is never written to.
bool LocalStore::OpenChecked(const QString& path) {
    const QString name = NewConnectionName("check");
    bool usable = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            lastError_ = db.lastError().text();
        else
            usable = HasStoreTables(db, &lastError_);
    }
    DropConnection(name);
    return usable;
}

bool HasStoreTables(const QSqlDatabase& db, QString* error) {
    for (const TableSchema& t : StoreTables()) {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("select name from pragma_table_info(?)"))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        q.addBindValue(t.name);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        QStringList present;
        while (q.next())
            present.append(q.value(0).toString());
        for (const QString& c : t.columns) {
            if (!present.contains(c)) {
                if (error)
                    *error = present.isEmpty()
                                 ? QStringLiteral("table %1 is missing").arg(t.name)
                                 : QStringLiteral("column %1 of %2 is missing").arg(c, t.name);
                return false;
            }
        }
    }
    return true;
}

QSqlQuery LocalStore::Prepare(const QString& statement, QString* error) {
    QSqlQuery q(Database());
    if (!open_) {
        if (error)
            *error = QStringLiteral("the store is not open");
        return q;
    }
    if (!q.prepare(statement) && error)
        *error = q.lastError().text();
    return q;
}

SqlStatement LocalStore::Statement(const QString& text) {
    return sql_.Statement(text);
}

qint64 LocalStore::DataVersion() {
    SqlStatement q = Statement(QStringLiteral("PRAGMA data_version"));
    return q.Next() ? q.Integer(0) : -1;
}

StoreResult LocalStore::Run(SqlStatement& statement) {
    if (!statement.Run())
        return FailureOfStatement(statement);
    return {true, statement.Changes(), {}};
}

StoreResult LocalStore::FailureOfStatement(const SqlStatement& statement) {
    return {false, 0, statement.Error(), FailureOfCode(statement.ErrorCode())};
}

StoreResult LocalStore::Fail(const QString& error, StoreFailure failure) {
    lastError_ = error;
    lastFailure_ = failure;
    return Failed();
}

bool LocalStore::Exec(const QString& statement) {
    return sql_.Exec(statement);
}

StoreResult LocalStore::Write(const std::function<StoreResult()>& change) {
    if (!open_)
        return Fail(QStringLiteral("the store is not open"), StoreFailure::NotOpen);
    StoreTransaction transaction(*this);
    if (!transaction.Active())
        return Failed();
    const StoreResult result = change();
    if (!result)
        return result;
    if (!transaction.Commit())
        return Failed();
    return result;
}

StoreResult LocalStore::RunTakingLock(const QString& statement) {
    Clock& clock = WaitClock();
    const qint64 start = clock.UptimeMs();
    while (true) {
        // The attempt itself never blocks; the waiting is done below, servicing the window.
        sqlite3_busy_timeout(Handle(), 0);
        QString error;
        int code = 0;
        const bool ok = sql_.Exec(statement, &error, &code);
        sqlite3_busy_timeout(Handle(), kReadWaitMs);
        if (ok)
            return {true, 0, {}};
        const StoreFailure failure = FailureOfCode(code);
        const qint64 waited = clock.UptimeMs() - start;
        if (failure != StoreFailure::Locked || waited >= kLockWaitMs)
            return Fail(error, failure);
        clock.Delay(static_cast<int>(std::min<qint64>(kLockRetryMs, kLockWaitMs - waited)));
    }
}

bool LocalStore::BeginTransaction() {
    if (!open_) {
        Fail(QStringLiteral("the store is not open"), StoreFailure::NotOpen);
        return false;
    }
    if (committing_) {
        // Whatever started now would be written by, or lost with, the commit under way.
        Fail(QStringLiteral("the store is committing"), StoreFailure::Locked);
        return false;
    }
    if (depth_ > 0) {
        QString error;
        if (!sql_.Exec(QStringLiteral("SAVEPOINT ") + kSavepoint, &error)) {
            Fail(error, StoreFailure::Refused);
            return false;
        }
        ++depth_;
        return true;
    }
    if (access_ == StoreAccess::ReadOnly) {
        Fail(QStringLiteral("%1 cannot be written").arg(path_), StoreFailure::ReadOnly);
        return false;
    }
    if (!RunTakingLock(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    depth_ = 1;
    return true;
}

bool LocalStore::Commit() {
    if (!open_ || depth_ == 0)
        return false;
    if (depth_ > 1) {
        if (!Exec(QStringLiteral("RELEASE ") + kSavepoint))
            return false;
        --depth_;
        return true;
    }
    committing_ = true;
    const bool ok = RunTakingLock(QStringLiteral("COMMIT")).ok;
    committing_ = false;
    if (ok) {
        depth_ = 0;
        stock_.Committed();
    }
    return ok;
}

void LocalStore::Rollback() {
    if (!open_ || depth_ == 0)
        return;
    // What the transaction changed in the stock is not known any more: it is counted again.
    stock_.Forget();
    if (depth_ > 1) {
        Exec(QStringLiteral("ROLLBACK TO ") + kSavepoint);
        Exec(QStringLiteral("RELEASE ") + kSavepoint);
        --depth_;
        return;
    }
    Exec(QStringLiteral("ROLLBACK"));
    depth_ = 0;
}

bool CreateEmptyStore(const QString& path, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    if (target.exists())
        return fail(QStringLiteral("%1 already exists").arg(target.absoluteFilePath()));
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("folder %1 does not exist").arg(target.absolutePath()));
    // Built under a passing name and moved into place only if the name is still free, so an
    // existing store is never replaced.
    const QString building = target.absoluteFilePath() + QStringLiteral(".new");
    QFile::remove(building);
    const QString name = NewConnectionName("create");
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(building);
        if (!db.open()) {
            why = db.lastError().text();
        } else if (!db.transaction()) {
            why = db.lastError().text();
        } else {
            for (const QString& statement : SchemaStatements()) {
                QSqlQuery q(db);
                if (!q.exec(statement)) {
                    why = q.lastError().text();
                    break;
                }
            }
            if (why.isEmpty() && !db.commit())
                why = db.lastError().text();
        }
    }
    DropConnection(name);
    if (why.isEmpty() && !QFile::rename(building, target.absoluteFilePath()))
        why = QStringLiteral("%1 could not be put in place").arg(target.absoluteFilePath());
    if (!why.isEmpty()) {
        QFile::remove(building);
        return fail(why.isEmpty() ? QStringLiteral("cannot write %1").arg(path) : why);
    }
    return true;
}

}  // namespace fahuo
