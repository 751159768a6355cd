#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform/Clock.h"
#include "store/SqlStatement.h"
#include "store/StockTally.h"
#include "store/StoreAudit.h"
#include "store/StoreCondition.h"

namespace fahuo {

struct KeyRequest;

// Why a change did not happen: the statement itself was refused (a repeated or empty key, an
// unknown column), or the store could not be written at all.
enum class StoreFailure {
    Refused,
    Locked,    // another program held the write lock for the whole wait
    ReadOnly,  // the file or its folder cannot be written
    NotOpen,
    // The program keeps its hands off: another program holds the data folder, or the file holds
    // SQL the program did not write (see LocalStore::WritesWithheld()).
    Withheld,
};

// The outcome of one statement: whether the engine ran it (a statement matching no row is a
// success) and, when not, the engine's words for it and the kind of failure.
struct StoreResult {
    bool ok = false;
    int rowsAffected = 0;
    QString error;
    StoreFailure failure = StoreFailure::Refused;
    explicit operator bool() const { return ok; }
};

// The kind of failure an SQLite result code stands for.
StoreFailure FailureOfSqliteCode(int code);

// What the program may do with the store file it opened.
enum class StoreAccess { Unusable, ReadOnly, Writable };

// The local store, MDBfahuo.mdb: one SQLite connection kept for the life of the process. Every
// reader runs a query of its own and every value is bound, so a title, key or template holding
// a quote or a backslash is stored as typed.
//
// Every change runs in a transaction that takes the write lock at its start. While another
// program holds that lock, the store tries again between the clock's servicing waits (the
// window keeps working) for at most kLockWaitMs per operation, however many rows it writes;
// then the operation fails as Locked and nothing of it is written.
class LocalStore {
  public:
    static QString FileName();  // "MDBfahuo.mdb"
    static constexpr int kLockWaitMs = 2000;
    // A statement that only reads waits this long, blocking, for another program to finish its
    // commit; longer holds are met by the servicing lock wait of the writers.
    static constexpr int kReadWaitMs = 250;
    // How long opening waits for another program that keeps the file locked.
    static constexpr int kOpenWaitMs = 60000;

    // The clock serves the lock waits; without one, the program clock does.
    explicit LocalStore(Clock* clock = nullptr);
    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    // Opens MDBfahuo.mdb in the data folder; a missing file is created with the empty tables.
    // False for a file that is not a usable store, which is then left exactly as it was. A
    // store that can be read but not written opens, with Access() ReadOnly.
    bool Open(const QString& dataDir);
    // Opens an existing store file; never creates one. The file is opened for writing first,
    // so that SQLite rolls back what a program killed in the middle of a commit left in the
    // rollback journal; a file kept locked by another program is waited for (servicing waits,
    // at most kOpenWaitMs), then it fails as Locked with the seller's words in LastError().
    bool OpenExisting(const QString& path);
    bool IsOpen() const { return open_; }
    StoreAccess Access() const { return access_; }
    // The store file, absolute.
    QString Path() const { return path_; }
    // The clock that serves the store's waits.
    Clock& WaitClock() const;
    QString DataDir() const;
    QString LastError() const { return lastError_; }
    // The kind of the last failure of a change or a transaction start.
    StoreFailure LastFailure() const { return lastFailure_; }

    // The connection, for the table models and the statements of this library.
    QSqlDatabase Database() const;

    // What the file holds beyond the program's own SQL, as found when it opened. While anything
    // is found no change is written (the store is query-only), so none of it ever runs.
    const StoreAudit& Audit() const { return audit_; }
    // Removes what Audit() found, all or nothing, and looks again; rowsAffected is how many
    // things went. Fails (nothing removed) while another program holds the data folder.
    StoreResult RemoveForeignSql();
    // Another program holds the data folder: every change is refused with these words (empty
    // lifts it). May be called before Open.
    void WithholdWrites(const QString& reason);
    // Why changes are refused as Withheld; empty when they are not.
    QString WritesWithheld() const;
    // From its first write the store runs under SQLite's write-ahead log, and goes back to the
    // rollback journal when it closes. Where the log cannot be used (a folder on the network)
    // the rollback journal stays, and this says so in the seller's words; empty otherwise.
    QString JournalModeNote() const { return journalModeNote_; }
    bool WriteAheadLog();
    // Tells whether a folder is on the network; the system's answer unless a test says.
    void SetNetworkFolderCheck(std::function<bool(const QString& folder)> check) {
        onNetwork_ = std::move(check);
    }

    StoreResult Insert(const QString& table, const QStringList& columns, const QStringList& values);
    // Inserts every row in one transaction; a row the store refuses (a repeated or empty key)
    // is skipped. next fills the row and returns false after the last one, so a long series
    // never sits in memory. On success rowsAffected is the number of rows that went in; a
    // failed transaction writes none.
    StoreResult InsertRows(const QString& table, const QStringList& columns,
                           const std::function<bool(QStringList* row)>& next);
    StoreResult InsertRows(const QString& table, const QStringList& columns,
                           const QList<QStringList>& rows);
    // The number of rows InsertRows put in, 0 when the transaction failed.
    int InsertEach(const QString& table, const QStringList& columns,
                   const QList<QStringList>& rows);
    int InsertEach(const QString& table, const QStringList& columns,
                   const std::function<bool(QStringList* row)>& next);
    // Sets the columns on every row that meets the condition.
    StoreResult Update(const QString& table, const QStringList& columns, const QStringList& values,
                       const StoreCondition& where);
    StoreResult Delete(const QString& table, const StoreCondition& where);
    StoreResult DeleteAll(const QString& table);

    // The texts of the columns for every row meeting the condition (all rows without one), in
    // the order they were stored. nullopt when the statement fails.
    std::optional<QList<QStringList>> Select(const QString& table, const QStringList& columns,
                                             const std::optional<StoreCondition>& where = {});

    // The 26 product fields (产品 to 邮件附件) of the product with exactly this title.
    std::optional<QStringList> ReadProduct(const QString& title);

    // Keys for one order, all in one transaction: up to n of the first unused keys of the
    // product (and for card keys of the period) as the database returns them, each marked 已用
    // by the buyer, together with every other row of that table holding the same key text.
    // Fewer when the stock runs out (never padded: the delivery decides how a missing key
    // looks); none at all, and nothing marked, when the store fails.
    QStringList TakeCountKeys(const QString& title, const QString& buyerNick, qint64 n);
    QStringList TakeCardKeys(const QString& title, const QString& period, const QString& buyerNick,
                             qint64 n);

    // A statement prepared on this connection, for the loops that run one statement many times.
    QSqlQuery Prepare(const QString& statement, QString* error = nullptr);
    // The statement of this text as SQLite itself runs it, prepared once and kept for the life
    // of the connection (a reopened store prepares it again). Invalid, with the engine's words
    // in its Error(), when it cannot be prepared or the store is not open.
    SqlStatement Statement(const QString& text);
    sqlite3* Handle() const { return sql_.Handle(); }

    // Inserts one row per key in one transaction: the key into keyColumn, the same values into
    // the other columns. A key the store refuses (repeated, empty) is skipped; rowsAffected is
    // the number that went in. Fails, writing none, when the store fails otherwise.
    StoreResult InsertKeys(const QString& table, const QString& keyColumn, const QStringList& keys,
                           const QStringList& columns, const QStringList& values);
    // The texts of one column of every row meeting the condition (all rows without one), in the
    // order they were stored, as UTF-8, each followed by CR LF. nullopt when the statement fails.
    std::optional<QByteArray> ColumnLines(const QString& table, const QString& column,
                                          const std::optional<StoreCondition>& where = {});
    // The unused keys as last counted, kept up to date by the changes this store makes.
    StockTally& Tally() { return stock_; }
    // SQLite's count of the commits other connections made to the file (PRAGMA data_version).
    qint64 DataVersion();
    bool InTransaction() const { return depth_ > 0; }

    // Whether no two rows of a key table can hold the same key text (a unique index on it, as
    // every store this program made has): then taking a key marks exactly the row taken.
    bool KeyTextUnique(const QString& table);

    // Starts a transaction holding the write lock (BEGIN IMMEDIATE), after at most one lock
    // wait; false at once for a store that is read-only or not open, false after the wait for
    // one that stayed locked (LastFailure() tells which). Inside a transaction it starts a
    // nested one (a savepoint) that commits or rolls back on its own, without waiting.
    // Nothing may wait for the clock while a transaction is open: a window event run in the
    // wait would write into it.
    bool BeginTransaction();
    // Commits the innermost transaction. The outermost may have to wait for another
    // program's readers to finish (servicing waits, at most kLockWaitMs); meanwhile no new
    // transaction can start on this connection. False when it could not commit; the
    // transaction is then still open and must be rolled back.
    bool Commit();
    void Rollback();

  private:
    // Reads the schema once, which rolls back a hot journal, waiting while the file is locked.
    bool WaitUntilReadable();
    void ApplyWithheld();
    StoreAccess ProbeAccess();
    void ChooseJournalMode();
    QString RunJournalMode(const QString& statement, QString* error, StoreFailure* failure);
    void LeaveJournalMode();
    StoreResult Run(SqlStatement& statement);
    // The failure of a statement that ran, as a result.
    static StoreResult FailureOfStatement(const SqlStatement& statement);
    void CloseConnection();
    // Runs one change inside a transaction of its own (or a nested one).
    StoreResult Write(const std::function<StoreResult()>& change);
    // Runs a statement that needs the write lock, trying again between servicing waits while
    // another program holds it.
    StoreResult RunTakingLock(const QString& statement);
    bool Exec(const QString& statement);
    StoreResult Fail(const QString& error, StoreFailure failure);
    StoreResult Failed() const { return {false, 0, lastError_, lastFailure_}; }
    QStringList TakeKeys(const KeyRequest& request, const QString& buyerNick);

    Clock* clock_;
    QString connection_;
    QString path_;
    QString lastError_;
    StoreFailure lastFailure_ = StoreFailure::Refused;
    StoreAccess access_ = StoreAccess::Unusable;
    StoreAudit audit_;
    QString folderRefusal_;
    std::function<bool(const QString&)> onNetwork_;
    QString journalModeNote_;
    bool onNetworkFolder_ = false;
    bool journalModeChosen_ = false;
    bool journalModeSet_ = false;  // changed at the first write, changed back at closing
    bool open_ = false;
    SqlConnection sql_;
    qint64 keyIndexSchema_ = -1;  // the schema version keyTextUnique_ was read at
    QHash<QString, bool> keyTextUnique_;
    StockTally stock_;
    int depth_ = 0;  // open transactions, the outermost included
    bool committing_ = false;
};

// One transaction over the store: rolled back unless Commit() is called. Active() is false
// when it could not start (the store's LastFailure() says why); it holds the write lock from
// its start otherwise.
class StoreTransaction {
  public:
    explicit StoreTransaction(LocalStore& store)
        : store_(store), active_(store.BeginTransaction()) {}
    ~StoreTransaction() {
        if (active_)
            store_.Rollback();
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;
    bool Active() const { return active_; }
    bool Commit() {
        if (!active_)
            return false;
        active_ = false;
        if (store_.Commit())
            return true;
        store_.Rollback();
        return false;
    }

  private:
    LocalStore& store_;
    bool active_;
};

// Writes a new store file with the four empty tables. Never touches an existing file: false
// (with the reason in error) when the path exists or cannot be written.
bool CreateEmptyStore(const QString& path, QString* error = nullptr);

// Whether the open connection holds the four tables with all their columns.
bool HasStoreTables(const QSqlDatabase& db, QString* error = nullptr);

}  // namespace fahuo
