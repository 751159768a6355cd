#include "store/SqlStatement.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

namespace fahuo {

struct SqlStatement::Kept {
    sqlite3_stmt* stmt = nullptr;
    bool cached = false;
    bool inUse = false;
    ~Kept() {
        if (!cached && stmt)
            sqlite3_finalize(stmt);
    }
};

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : kept_(std::move(other.kept_)),
      failed_(other.failed_),
      errorCode_(other.errorCode_),
      error_(std::move(other.error_)) {}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
    if (this != &other) {
        this->~SqlStatement();
        kept_ = std::move(other.kept_);
        failed_ = other.failed_;
        errorCode_ = other.errorCode_;
        error_ = std::move(other.error_);
    }
    return *this;
}

SqlStatement::~SqlStatement() {
    if (!kept_)
        return;
    if (kept_->stmt) {
        sqlite3_reset(kept_->stmt);
        sqlite3_clear_bindings(kept_->stmt);
    }
    kept_->inUse = false;
    kept_.reset();
}

bool SqlStatement::Valid() const {
    return kept_ && kept_->stmt;
}

namespace {

// Never a null pointer, which SQLite would store as NULL.
const void* TextData(const QString& text) {
    return text.isNull() ? static_cast<const void*>(u"") : static_cast<const void*>(text.utf16());
}

}  // namespace

void SqlStatement::Bind(int parameter, const QString& text) {
    if (Valid())
        sqlite3_bind_text16(kept_->stmt, parameter, TextData(text), int(text.size() * 2),
                            SQLITE_TRANSIENT);
}

void SqlStatement::BindUntilNextStep(int parameter, const QString& text) {
    if (Valid())
        sqlite3_bind_text16(kept_->stmt, parameter, TextData(text), int(text.size() * 2),
                            SQLITE_STATIC);
}

void SqlStatement::BindUtf8(int parameter, QByteArrayView text) {
    if (Valid())
        sqlite3_bind_text(kept_->stmt, parameter, text.data() ? text.data() : "", int(text.size()),
                          SQLITE_TRANSIENT);
}

void SqlStatement::Bind(int parameter, qint64 value) {
    if (Valid())
        sqlite3_bind_int64(kept_->stmt, parameter, value);
}

void SqlStatement::Fail() {
    failed_ = true;
    if (!Valid()) {
        errorCode_ = SQLITE_MISUSE;
        if (error_.isEmpty())
            error_ = QStringLiteral("the store is not open");
        return;
    }
    sqlite3* db = sqlite3_db_handle(kept_->stmt);
    errorCode_ = sqlite3_errcode(db) & 0xFF;
    error_ = QString::fromUtf8(sqlite3_errmsg(db));
}

bool SqlStatement::Next() {
    if (!Valid()) {
        Fail();
        return false;
    }
    const int rc = sqlite3_step(kept_->stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        Fail();
        // The failure's words are read before the reset, which would return the same code.
        sqlite3_reset(kept_->stmt);
    }
    return false;
}

bool SqlStatement::Run() {
    while (Next()) {
    }
    return !failed_;
}

void SqlStatement::Reset() {
    if (Valid())
        sqlite3_reset(kept_->stmt);
    failed_ = false;
}

QString SqlStatement::Text(int column) const {
    const QByteArrayView bytes = Utf8(column);
    if (bytes.data() == nullptr)
        return {};
    return QString::fromUtf8(bytes);
}

QByteArrayView SqlStatement::Utf8(int column) const {
    if (!Valid())
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(kept_->stmt, column));
    return {text, sqlite3_column_bytes(kept_->stmt, column)};
}

qint64 SqlStatement::Integer(int column) const {
    return Valid() ? sqlite3_column_int64(kept_->stmt, column) : 0;
}

bool SqlStatement::IsNull(int column) const {
    return !Valid() || sqlite3_column_type(kept_->stmt, column) == SQLITE_NULL;
}

int SqlStatement::Changes() const {
    return Valid() ? sqlite3_changes(sqlite3_db_handle(kept_->stmt)) : 0;
}

qint64 SqlStatement::LastInsertId() const {
    return Valid() ? sqlite3_last_insert_rowid(sqlite3_db_handle(kept_->stmt)) : 0;
}

void SqlConnection::Detach() {
    for (const auto& kept : std::as_const(kept_)) {
        sqlite3_finalize(kept->stmt);
        kept->stmt = nullptr;
    }
    kept_.clear();
    for (const std::weak_ptr<SqlStatement::Kept>& weak : std::as_const(passing_)) {
        if (const auto kept = weak.lock()) {
            sqlite3_finalize(kept->stmt);
            kept->stmt = nullptr;
        }
    }
    passing_.clear();
    handle_ = nullptr;
}

SqlStatement SqlConnection::Statement(const QString& text) {
    SqlStatement statement;
    std::shared_ptr<SqlStatement::Kept>& cached = kept_[text];
    const bool free = !cached || !cached->inUse;
    std::shared_ptr<SqlStatement::Kept> kept =
        free && cached ? cached : std::make_shared<SqlStatement::Kept>();
    if (!kept->stmt && handle_) {
        const QByteArray utf8 = text.toUtf8();
        const int rc =
            sqlite3_prepare_v3(handle_, utf8.constData(), int(utf8.size()),
                               free ? SQLITE_PREPARE_PERSISTENT : 0, &kept->stmt, nullptr);
        if (rc != SQLITE_OK) {
            statement.failed_ = true;
            statement.errorCode_ = rc & 0xFF;
            statement.error_ = QString::fromUtf8(sqlite3_errmsg(handle_));
            sqlite3_finalize(kept->stmt);
            kept->stmt = nullptr;
            if (!cached)
                kept_.remove(text);
            return statement;
        }
        if (free) {
            kept->cached = true;
            cached = kept;
        } else {
            // Passing: finalized when its user is done, or at Detach if that comes first.
            passing_.removeIf([](const auto& weak) { return weak.expired(); });
            passing_.append(kept);
        }
    }
    if (!handle_) {
        statement.failed_ = true;
        statement.errorCode_ = SQLITE_MISUSE;
        statement.error_ = QStringLiteral("the store is not open");
        if (!cached)
            kept_.remove(text);
        return statement;
    }
    kept->inUse = true;
    statement.kept_ = std::move(kept);
    return statement;
}

bool SqlConnection::Exec(const QString& text, QString* error, int* code) {
    SqlStatement statement = Statement(text);
    const bool ok = statement.Run();
    if (!ok) {
        if (error)
            *error = statement.Error();
        if (code)
            *code = statement.ErrorCode();
    }
    return ok;
}

sqlite3* SqliteHandleOf(const QSqlDatabase& db, QString* why) {
    auto fail = [why](const QString& text) -> sqlite3* {
        if (why)
            *why = text;
        return nullptr;
    };
    if (!db.isOpen() || !db.driver())
        return fail(QStringLiteral("the store is not open"));
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return fail(QStringLiteral("the connection is not a SQLite one"));
    // The handle is only ours to use if the driver runs the very SQLite this program links.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select sqlite_source_id()")) || !q.next())
        return fail(QStringLiteral("the SQLite of the Qt driver cannot be asked its version"));
    const QString driverSource = q.value(0).toString();
    if (driverSource != QString::fromLatin1(sqlite3_sourceid()))
        return fail(QStringLiteral("the Qt driver runs SQLite %1, this program links %2")
                        .arg(driverSource, QString::fromLatin1(sqlite3_sourceid())));
    // The same version may still be a second copy (a driver linked with its own SQLite): the
    // driver's open has started the copy it runs, and a started library refuses a new setting.
    // Asked at the first open, before this program could start a copy of its own.
    static const bool sameCopy =
        sqlite3_config(SQLITE_CONFIG_LOG, nullptr, nullptr) == SQLITE_MISUSE;
    if (!sameCopy)
        return fail(
            QStringLiteral("the Qt driver runs its own copy of SQLite, not the one this "
                           "program links"));
    return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace fahuo
