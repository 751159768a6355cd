#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace fahuo {

// The SQLite engine's own interface under a Qt connection: where Qt's per-row layer (a QVariant
// per value, the statement parsed at every call) is the cost, the store's statements run here,
// still prepared with bound values.
//
// One statement of a connection's kept set, in use. It is reset and its values cleared when the
// object goes, so it never holds a read open or a pointer to a text that is gone. Columns and
// parameters are counted from 0 and 1 as SQLite counts them.
class SqlStatement {
  public:
    struct Kept;

    SqlStatement() = default;
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    ~SqlStatement();

    // False when it could not be prepared (Error() says why) or its connection has closed.
    bool Valid() const;

    // A null text is bound as an empty one: the program stores what the seller typed, even
    // nothing. The text is copied.
    void Bind(int parameter, const QString& text);
    // The text must stay unchanged until the next Bind of that parameter or the next step.
    void BindUntilNextStep(int parameter, const QString& text);
    // Text already in UTF-8, copied.
    void BindUtf8(int parameter, QByteArrayView text);
    void Bind(int parameter, qint64 value);
    void Bind(int parameter, int value) { Bind(parameter, qint64(value)); }

    // True for a row; false at the end or on an error (Failed() tells which).
    bool Next();
    // Steps through to the end; false on an error.
    bool Run();
    // Back to the start with the values still bound, for the next row of a loop.
    void Reset();
    bool Failed() const { return failed_; }

    QString Text(int column) const;
    qint64 Integer(int column) const;
    // The UTF-8 bytes of a column of the current row, valid until the next step.
    QByteArrayView Utf8(int column) const;
    bool IsNull(int column) const;

    // SQLite's result code of the last failure (the primary code: SQLITE_CONSTRAINT, BUSY …).
    int ErrorCode() const { return errorCode_; }
    QString Error() const { return error_; }
    // Rows changed by the last run of an insert, update or delete.
    int Changes() const;
    qint64 LastInsertId() const;

  private:
    friend class SqlConnection;
    void Fail();

    std::shared_ptr<Kept> kept_;
    bool failed_ = false;
    int errorCode_ = 0;
    QString error_;
};

// The sqlite3 handle of an open Qt connection and the statements prepared on it, each kept for
// the life of the connection: a statement is parsed once, at its first use. Detach finalizes
// them all and must come before Qt closes the connection; a statement object still held then
// turns invalid instead of pointing at a closed connection.
class SqlConnection {
  public:
    SqlConnection() = default;
    ~SqlConnection() { Detach(); }
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    void Attach(sqlite3* handle) {
        Detach();
        handle_ = handle;
    }
    void Detach();
    sqlite3* Handle() const { return handle_; }

    // The kept statement of this text, prepared at its first use. While it is in use (a loop
    // over its rows runs something that needs the same text) another one is prepared for the
    // time of that use.
    SqlStatement Statement(const QString& text);
    // Runs a statement without values (a transaction's begin or end) to its end; false and the
    // engine's words in error on a failure, with its primary result code in code.
    bool Exec(const QString& text, QString* error = nullptr, int* code = nullptr);

  private:
    sqlite3* handle_ = nullptr;
    QHash<QString, std::shared_ptr<SqlStatement::Kept>> kept_;
    QList<std::weak_ptr<SqlStatement::Kept>> passing_;
};

// The sqlite3 handle under a Qt QSQLITE connection, when the driver's SQLite is the library this
// program links (else the two would not share their structures): null otherwise, with why.
sqlite3* SqliteHandleOf(const QSqlDatabase& db, QString* why = nullptr);

}  // namespace fahuo
