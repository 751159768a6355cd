#include "store/RemoteDb.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include "text/Gbk.h"
#include "text/TextRules.h"

namespace fahuo {

namespace {

// An empty setting is passed as no value at all, which the client reads as its default.
QString OrNull(const QString& text) {
    return text.isEmpty() ? QString() : text;
}

// QMYSQL reads the messages of prepared statements as Latin-1, though the server writes them in
// the connection's character set (utf8mb4); undone here, so a Chinese message reads as written.
QString ServerText(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(text.toLatin1());
    return utf8.hasError() ? text : decoded;
}

QString ErrorText(const QSqlError& error) {
    QString text = ServerText(error.databaseText()).trimmed();
    if (text.isEmpty())
        text = error.driverText();
    if (!error.nativeErrorCode().isEmpty())
        text += QStringLiteral(" (%1)").arg(error.nativeErrorCode());
    return text;
}

bool IsLatin1(const QString& charset) {
    return charset.compare(QLatin1String("latin1"), Qt::CaseInsensitive) == 0;
}

// The pieces of a statement that matter for finding an INSERT's columns.
struct Token {
    enum Kind { Name, Word, Text, Placeholder, Punct, End } kind;
    QString text;
};

class Tokens {
  public:
    explicit Tokens(const QString& s) : s_(s) {}

    Token Next() {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        if (i_ >= s_.size())
            return {Token::End, {}};
        const QChar c = s_[i_];
        if (c == u'`')
            return Quoted(Token::Name);
        if (c == u'\'' || c == u'"')
            return Quoted(Token::Text);
        if (c == u'?') {
            ++i_;
            return {Token::Placeholder, QStringLiteral("?")};
        }
        if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            const qsizetype start = i_;
            while (i_ < s_.size() &&
                   (s_[i_].isLetterOrNumber() || s_[i_] == u'_' || s_[i_] == u'$'))
                ++i_;
            return {Token::Word, s_.mid(start, i_ - start)};
        }
        ++i_;
        return {Token::Punct, QString(c)};
    }

  private:
    // A back-quoted name or a quoted text; a doubled quote stands for itself, and in texts a
    // backslash escapes the next character. An unclosed quote ends the statement.
    Token Quoted(Token::Kind kind) {
        const QChar quote = s_[i_++];
        QString value;
        while (i_ < s_.size()) {
            const QChar c = s_[i_++];
            if (kind == Token::Text && c == u'\\' && i_ < s_.size()) {
                value += s_[i_++];
            } else if (c == quote) {
                if (i_ < s_.size() && s_[i_] == quote) {
                    value += quote;
                    ++i_;
                } else {
                    return {kind, value};
                }
            } else {
                value += c;
            }
        }
        return {Token::End, {}};
    }

    const QString& s_;
    qsizetype i_ = 0;
};

bool IsWord(const Token& t, QLatin1String word) {
    return t.kind == Token::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool IsPunct(const Token& t, char16_t c) {
    return t.kind == Token::Punct && t.text == QChar(c);
}

bool IsName(const Token& t) {
    return t.kind == Token::Name || t.kind == Token::Word;
}

}  // namespace

std::optional<InsertTarget> ReadInsertTarget(const QString& statement) {
    Tokens tokens(statement);
    Token t = tokens.Next();
    if (!IsWord(t, QLatin1String("insert")))
        return std::nullopt;
    t = tokens.Next();
    if (IsWord(t, QLatin1String("into")))
        t = tokens.Next();
    if (!IsName(t))
        return std::nullopt;
    InsertTarget target;
    target.table = t.text;
    t = tokens.Next();
    if (IsPunct(t, u'.')) {
        t = tokens.Next();
        if (!IsName(t))
            return std::nullopt;
        target.database = target.table;
        target.table = t.text;
        t = tokens.Next();
    }
    if (!IsPunct(t, u'('))
        return std::nullopt;
    QStringList columns;
    do {
        t = tokens.Next();
        if (!IsName(t))
            return std::nullopt;
        columns.append(t.text);
        t = tokens.Next();
    } while (IsPunct(t, u','));
    if (!IsPunct(t, u')'))
        return std::nullopt;
    t = tokens.Next();
    if (!IsWord(t, QLatin1String("values")) && !IsWord(t, QLatin1String("value")))
        return std::nullopt;
    // Each row of values: a "?" that is a whole value fills its column; one inside an
    // expression is counted but fills no column we can name.
    t = tokens.Next();
    while (true) {
        if (!IsPunct(t, u'('))
            return std::nullopt;
        int value = 0;
        int depth = 0;
        int tokensInValue = 0;
        qsizetype placeholderAt = -1;
        while (true) {
            t = tokens.Next();
            if (t.kind == Token::End)
                return std::nullopt;
            if (depth == 0 && (IsPunct(t, u',') || IsPunct(t, u')'))) {
                if (placeholderAt >= 0 && tokensInValue == 1)
                    target.placeholderColumns[placeholderAt] = columns.value(value);
                placeholderAt = -1;
                tokensInValue = 0;
                ++value;
                if (IsPunct(t, u')'))
                    break;
                continue;
            }
            ++tokensInValue;
            if (IsPunct(t, u'('))
                ++depth;
            else if (IsPunct(t, u')'))
                --depth;
            else if (t.kind == Token::Placeholder) {
                placeholderAt = target.placeholderColumns.size();
                target.placeholderColumns.append(QString());
            }
        }
        if (value != columns.size())
            return std::nullopt;
        t = tokens.Next();
        if (IsPunct(t, u',')) {
            t = tokens.Next();
            continue;
        }
        break;
    }
    if (IsPunct(t, u';'))
        t = tokens.Next();
    if (t.kind != Token::End)
        return std::nullopt;
    return target;
}

RemoteSettings RemoteSettings::Read(const Controls& controls) {
    RemoteSettings s;
    const qint64 port = TextToInteger(controls.Text(QStringLiteral("编辑框_数据库端口1")));
    s.port = port > 0 && port <= 65535 ? int(port) : 0;
    s.host = controls.Text(QStringLiteral("组合框ip"));
    s.user = controls.Text(QStringLiteral("编辑框_数据库用户名1"));
    s.password = controls.Text(QStringLiteral("编辑框_数据库密码1"));
    s.database = controls.Text(QStringLiteral("编辑框_数据库名1"));
    return s;
}

RemoteDb::RemoteDb(Controls& controls, Clock& clock, const QString& connectionName)
    : controls_(controls), clock_(clock), name_(connectionName) {}

RemoteDb::~RemoteDb() {
    CloseRemoteDb();
}

bool RemoteDb::ConnectOnce() {
    CloseRemoteDb();
    const RemoteSettings s = RemoteSettings::Read(controls_);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
        db.setHostName(OrNull(s.host));
        db.setUserName(OrNull(s.user));
        db.setPassword(OrNull(s.password));
        db.setDatabaseName(OrNull(s.database));
        if (s.port > 0)
            db.setPort(s.port);
        // A server that does not answer must not hold the window for the client's default of
        // several minutes.
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;"
                                            "MYSQL_OPT_READ_TIMEOUT=30;MYSQL_OPT_WRITE_TIMEOUT=30")
                                 .arg(kConnectTimeoutSeconds));
        open_ = db.open();
        if (!open_)
            lastError_ = ErrorText(db.lastError());
    }
    if (!open_)
        QSqlDatabase::removeDatabase(name_);
    return open_;
}

bool RemoteDb::OpenRemoteDb() {
    ConnectOnce();
    const qint64 start = clock_.UptimeMs();
    // Nothing is tried during this wait; the window stays live.
    while (!open_ && clock_.UptimeMs() - start <= 30000)
        clock_.Delay(1000);
    if (!open_) {
        ConnectOnce();
        clock_.Delay(3000);
    }
    return open_;
}

// The character set of the column each "?" fills, or empty where it cannot be told (another
// kind of statement, a column without one, a table the server does not show).
QStringList RemoteDb::PlaceholderCharsets(const QString& statement) {
    const std::optional<InsertTarget> target = ReadInsertTarget(statement);
    if (!target)
        return {};
    QSqlQuery q(QSqlDatabase::database(name_, false));
    const QString schema =
        target->database.isEmpty() ? QStringLiteral("DATABASE()") : QStringLiteral("?");
    if (!q.prepare(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, CHARACTER_SET_NAME FROM "
                                  "information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND "
                                  "TABLE_NAME = ?")
                       .arg(schema)))
        return {};
    if (!target->database.isEmpty())
        q.addBindValue(target->database);
    q.addBindValue(target->table);
    if (!q.exec())
        return {};
    // Names compare without case here; where the server keeps two tables that differ only in
    // case, the one written exactly wins.
    QHash<QString, QString> exact, other;
    while (q.next()) {
        QHash<QString, QString>& into = q.value(0).toString() == target->table ? exact : other;
        into.insert(q.value(1).toString().toLower(), q.value(2).toString());
    }
    const QHash<QString, QString>& charsets = exact.isEmpty() ? other : exact;
    QStringList result;
    for (const QString& column : target->placeholderColumns)
        result.append(charsets.value(column.toLower()));
    return result;
}

void RemoteDb::ReadWarnings() {
    lastWarnings_.clear();
    QSqlQuery q(QSqlDatabase::database(name_, false));
    if (!q.exec(QStringLiteral("SHOW WARNINGS")))
        return;
    QStringList lines;
    while (q.next())
        lines.append(QStringLiteral("%1 (%2)").arg(ServerText(q.value(2).toString()),
                                                   q.value(1).toString()));
    lastWarnings_ = lines.join(QLatin1Char('\n'));
}

bool RemoteDb::ExecuteSql(const QString& statement, const QVariantList& values) {
    QSqlQuery query(QSqlDatabase::database(name_, false));
    if (!Run(query, statement, values))
        return false;
    ReadWarnings();
    return true;
}

std::optional<bool> RemoteDb::HasRow(const QString& statement, const QVariantList& values) {
    QSqlQuery query(QSqlDatabase::database(name_, false));
    if (!Run(query, statement, values))
        return std::nullopt;
    return query.next();
}

bool RemoteDb::Run(QSqlQuery& query, const QString& statement, const QVariantList& values) {
    lastWarnings_.clear();
    if (!open_) {
        lastError_ = QStringLiteral("not connected");
        return false;
    }
    const QStringList charsets = PlaceholderCharsets(statement);
    if (!query.prepare(statement)) {
        lastError_ = ErrorText(query.lastError());
        return false;
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        if (value.typeId() != QMetaType::QString) {
            query.addBindValue(value);
            continue;
        }
        // The driver sends a null QString as NULL; a text value, even an empty one, is a text.
        const QString text = value.toString().isNull() ? QStringLiteral("") : value.toString();
        // Bytes go into a column unconverted, so latin1 keeps the text's UTF-8 form.
        if (IsLatin1(charsets.value(i)) && !text.isEmpty())
            query.addBindValue(text.toUtf8());
        else
            query.addBindValue(text);
    }
    if (!query.exec()) {
        lastError_ = ErrorText(query.lastError());
        return false;
    }
    lastError_.clear();
    return true;
}

void RemoteDb::CloseRemoteDb() {
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    open_ = false;
}

QString QuoteIdentifier(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(0)))
        return {};
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

QByteArray ToUtf8(const QByteArray& gbk) {
    return DecodeGbk(gbk).toUtf8();
}

void TestRemoteConnection(Controls& controls, Clock& clock, UserDialogs& dialogs) {
    bool connected = false;
    {
        RemoteDb test(controls, clock, QStringLiteral("fahuo-remote-test"));
        connected = test.ConnectOnce();
        test.CloseRemoteDb();
    }
    dialogs.ShowMessage(connected ? QStringLiteral("测试连接数据库成功")
                                  : QStringLiteral("测试连接失败"));
}

}  // namespace fahuo
