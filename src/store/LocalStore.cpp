#include "store/LocalStore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/NetworkFolder.h"
#include "store/StoreSchema.h"

namespace fahuo {
namespace {

QString NewConnectionName(const char* purpose) {
    static std::atomic<int> counter{0};
    return QStringLiteral("fahuo-%1-%2").arg(QLatin1String(purpose)).arg(++counter);
}

constexpr int kLockRetryMs = 50;
constexpr int kOpenRetryMs = 200;
// SQLite releases or rolls back the most recent savepoint of a name, so one name serves every
// nesting depth.
const QString kSavepoint = QStringLiteral("fahuo_nested");

StoreFailure FailureOf(const QSqlError& error) {
    return FailureOfSqliteCode(error.nativeErrorCode().toInt());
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

StoreFailure FailureOfSqliteCode(int code) {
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

QString LocalStore::FileName() {
    return QStringLiteral("MDBfahuo.mdb");
}

LocalStore::LocalStore(Clock* clock)
    : clock_(clock), connection_(NewConnectionName("store")), onNetwork_(IsNetworkFolder) {}

Clock& LocalStore::WaitClock() const {
    return clock_ ? *clock_ : ProgramClock();
}

LocalStore::~LocalStore() {
    CloseConnection();
}

// The kept statements go before Qt closes the connection: SQLite keeps a connection with
// statements open.
void LocalStore::CloseConnection() {
    LeaveJournalMode();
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
    audit_ = {};
    journalModeNote_.clear();
    depth_ = 0;
    committing_ = false;
    lastFailure_ = StoreFailure::Refused;
    path_ = QFileInfo(path).absoluteFilePath();
    CloseConnection();
    if (!QFileInfo(path_).isFile()) {
        lastError_ = QStringLiteral("%1 does not exist").arg(path_);
        return false;
    }
    auto fail = [this] {
        CloseConnection();
        return false;
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        // For writing, never creating: only such a connection can roll back a hot journal. A
        // file that is not a store gets nothing written but that rollback of SQLite's own.
        db.setDatabaseName(QUrl::fromLocalFile(path_).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open()) {
            lastError_ = db.lastError().text();
            return fail();
        }
    }
    {
        sqlite3* handle = SqliteHandleOf(Database(), &lastError_);
        if (!handle)
            return fail();
        sql_.Attach(handle);
    }
    if (!WaitUntilReadable() || !HasStoreTables(Database(), &lastError_))
        return fail();
    QString error;
    const std::optional<StoreAudit> audit = AuditStore(Database(), &error);
    if (!audit) {
        lastError_ = error;
        return fail();
    }
    audit_ = *audit;
    open_ = true;
    lastError_.clear();
    // While another program holds the folder not even a trial write is made.
    access_ = folderRefusal_.isEmpty() ? ProbeAccess() : StoreAccess::Writable;
    sqlite3_busy_timeout(Handle(), kReadWaitMs);
    ApplyWithheld();
    // Where the store lies is known now; the mode itself changes at the first write, so a run
    // that only reads leaves the file exactly as it found it.
    onNetworkFolder_ = onNetwork_ && onNetwork_(DataDir());
    journalModeChosen_ = false;
    if (onNetworkFolder_)
        journalModeNote_ = QStringLiteral(
                               "数据文件夹%1在网络上，用不了预写日志（WAL）：数据库改用回滚日志，"
                               "每次保存多写几次盘，一样安全。")
                               .arg(QDir::toNativeSeparators(DataDir()));
    return true;
}

bool LocalStore::WaitUntilReadable() {
    Clock& clock = WaitClock();
    const qint64 start = clock.UptimeMs();
    while (true) {
        QSqlQuery q(Database());
        if (q.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            q.finish();
            return true;
        }
        const QSqlError error = q.lastError();
        q.finish();
        const StoreFailure failure = FailureOf(error);
        const qint64 waited = clock.UptimeMs() - start;
        if (failure != StoreFailure::Locked) {
            lastError_ = error.text();
            lastFailure_ = failure;
            return false;
        }
        if (waited >= kOpenWaitMs) {
            lastError_ = QStringLiteral(
                             "%1 被别的程序锁住，等了%2秒仍未放开。请关掉占用它的程序"
                             "（例如打开着它的数据库工具）后再试。")
                             .arg(QDir::toNativeSeparators(path_))
                             .arg(kOpenWaitMs / 1000);
            lastFailure_ = StoreFailure::Locked;
            return false;
        }
        clock.Delay(static_cast<int>(std::min<qint64>(kOpenRetryMs, kOpenWaitMs - waited)));
    }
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

QString LocalStore::WritesWithheld() const {
    if (!folderRefusal_.isEmpty())
        return folderRefusal_;
    if (!audit_.Clean())
        return QStringLiteral(
                   "数据库MDBfahuo.mdb里有不是本软件建立的内容：%1。删除之前，本软件不改动数据库，"
                   "也不发货。")
            .arg(audit_.Names());
    return {};
}

void LocalStore::WithholdWrites(const QString& reason) {
    folderRefusal_ = reason;
    ApplyWithheld();
}

// SQLite itself refuses every change while the program keeps its hands off, whoever asks.
void LocalStore::ApplyWithheld() {
    if (open_)
        Exec(WritesWithheld().isEmpty() ? QStringLiteral("PRAGMA query_only = 0")
                                        : QStringLiteral("PRAGMA query_only = 1"));
}

StoreResult LocalStore::RemoveForeignSql() {
    if (!open_)
        return Fail(QStringLiteral("the store is not open"), StoreFailure::NotOpen);
    if (!folderRefusal_.isEmpty())
        return Fail(folderRefusal_, StoreFailure::Withheld);
    if (audit_.Clean())
        return {true, 0, {}};
    if (access_ == StoreAccess::ReadOnly)
        return Fail(QStringLiteral("%1 cannot be written").arg(path_), StoreFailure::ReadOnly);
    const StoreAudit found = audit_;
    Exec(QStringLiteral("PRAGMA query_only = 0"));
    StoreResult result{true, 0, {}};
    if (!(result = RunTakingLock(QStringLiteral("BEGIN IMMEDIATE")))) {
        ApplyWithheld();
        return result;
    }
    depth_ = 1;
    for (const QString& statement : CleaningStatements(found)) {
        QSqlQuery q(Database());
        if (!q.exec(statement)) {
            result = {false, 0, q.lastError().text(), FailureOf(q.lastError())};
            break;
        }
    }
    if (result && !Commit())
        result = Failed();
    if (!result) {
        Rollback();
        ApplyWithheld();
        lastError_ = result.error;
        lastFailure_ = result.failure;
        return result;
    }
    QString error;
    if (const std::optional<StoreAudit> again = AuditStore(Database(), &error))
        audit_ = *again;
    ApplyWithheld();
    if (!audit_.Clean())
        return Fail(WritesWithheld(), StoreFailure::Withheld);
    return {true, int(found.triggers.size() + found.views.size()), {}};
}

bool HasStoreTables(const QSqlDatabase& db, QString* error) {
    for (const TableSchema& t : StoreTables()) {
        // A view of that name would run someone else's query wherever the program reads.
        QSqlQuery kind(db);
        kind.prepare(QStringLiteral("select type from sqlite_master where name = ?"));
        kind.addBindValue(t.name);
        if (kind.exec() && kind.next() && kind.value(0).toString() != QLatin1String("table")) {
            if (error)
                *error =
                    QStringLiteral("%1 is a %2, not a table").arg(t.name, kind.value(0).toString());
            return false;
        }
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
    return {false, 0, statement.Error(), FailureOfSqliteCode(statement.ErrorCode())};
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
        const StoreFailure failure = FailureOfSqliteCode(code);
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
    if (const QString why = WritesWithheld(); !why.isEmpty()) {
        Fail(why, StoreFailure::Withheld);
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
    if (!journalModeChosen_)
        ChooseJournalMode();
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
