#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/UserDialogs.h"

class QSqlQuery;

namespace fahuo {

// The connection settings of the seller's MySQL server, as typed in the window.
struct RemoteSettings {
    QString host;      // 组合框ip; empty means the local machine
    QString user;      // 编辑框_数据库用户名1
    QString password;  // 编辑框_数据库密码1
    QString database;  // 编辑框_数据库名1, selected when connecting
    int port = 0;      // 编辑框_数据库端口1; 0 lets the client use its default port

    static RemoteSettings Read(const Controls& controls);
};

// One connection to the seller's MySQL server (Qt's QMYSQL driver, utf8mb4), living from an
// open to a close within one operation. Each user gets its own connection name, so the test
// button can never end the connection a delivery is writing on.
//
// The seller's tables may be of any character set. Texts bound for utf8mb4, utf8 or gbk columns
// are converted by the server; a latin1 column (the old MySQL default, read by sites that keep
// UTF-8 in it) receives the UTF-8 bytes unchanged, as a latin1 connection would have sent them.
class RemoteDb {
  public:
    static constexpr int kConnectTimeoutSeconds = 5;

    RemoteDb(Controls& controls, Clock& clock, const QString& connectionName);
    ~RemoteDb();
    RemoteDb(const RemoteDb&) = delete;
    RemoteDb& operator=(const RemoteDb&) = delete;

    // Connects; a refused connect is tried once more after a little over 30 s of servicing
    // waits, followed by 3 s whatever the outcome. True when connected.
    bool OpenRemoteDb();
    // One connect with the current settings, no retry and no wait.
    bool ConnectOnce();
    // Runs one prepared statement; each "?" takes the next value (an empty text stays an empty
    // text; only an invalid QVariant is NULL). True when the server took it. For an INSERT
    // with a column list, the character sets of the target columns decide how each text is
    // sent (see above).
    bool ExecuteSql(const QString& statement, const QVariantList& values);
    // Whether a query with its values finds a row; nullopt when it cannot be asked.
    std::optional<bool> HasRow(const QString& statement, const QVariantList& values);
    void CloseRemoteDb();

    bool IsOpen() const { return open_; }
    // Why the last connect or statement failed, in the server's own words (Chinese included)
    // followed by its error number, e.g. "Table 'shop.yonghu' doesn't exist (1146)".
    QString LastError() const { return lastError_; }
    // The server's warnings about the last statement it took, one per line (for example a
    // character that a gbk column cannot hold, stored as "?" outside strict mode); empty when
    // there were none.
    QString LastWarnings() const { return lastWarnings_; }

  private:
    bool Run(QSqlQuery& query, const QString& statement, const QVariantList& values);
    QStringList PlaceholderCharsets(const QString& statement);
    void ReadWarnings();

    Controls& controls_;
    Clock& clock_;
    QString name_;
    bool open_ = false;
    QString lastError_;
    QString lastWarnings_;
};

// The table an INSERT writes and, for each "?" of the statement in order, the column it fills
// (empty for a "?" that is not a whole value by itself).
struct InsertTarget {
    QString database;  // empty when the statement does not name one
    QString table;
    QStringList placeholderColumns;
};

// Reads "INSERT [INTO] [db.]table (columns) VALUES (values)[, (values)...][;]" with plain or
// back-quoted names; nullopt for any other statement.
std::optional<InsertTarget> ReadInsertTarget(const QString& statement);

// A database or table name from the settings as a back-quoted identifier (inner back quotes
// doubled); empty when the name cannot be one (empty, or holding a NUL).
QString QuoteIdentifier(const QString& name);

// GBK bytes to UTF-8 bytes. Inside the program texts are already Unicode and QMYSQL sends
// them as UTF-8; this is for bytes that arrive in code page 936.
QByteArray ToUtf8(const QByteArray& gbk);

// 按钮2: one connect on a connection of its own, closed at once; the outcome in a message box.
void TestRemoteConnection(Controls& controls, Clock& clock, UserDialogs& dialogs);

}  // namespace fahuo
