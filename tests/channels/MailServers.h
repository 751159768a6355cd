#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

#include "support/HostProcess.h"

namespace fahuo::test {

// The SMTP server the tests send to: the one ./test started (FAHUO_SMTP_*), or an instance of
// scripts/smtp-server.py of the test's own, in a mode of its choosing.
struct MailServer {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString maildir;
};

class OwnMailServer {
  public:
    OwnMailServer() = default;
    ~OwnMailServer();
    // Starts scripts/smtp-server.py with the extra arguments on the host's address; port 0 picks
    // a free one.
    bool Start(const QStringList& arguments = {}, int port = 0,
               const QString& host = QStringLiteral("127.0.0.1"));
    void Stop();
    MailServer Server() const { return server_; }
    QString Log() const { return log_; }

  private:
    QTemporaryDir dir_;
    std::unique_ptr<HostProcess> process_;
    MailServer server_;
    QString log_;
};

// The ./test server, or an own one when a developer runs the test by hand.
MailServer SharedMailServer(OwnMailServer& fallback);

int FreePort(const QString& host = QStringLiteral("127.0.0.1"));
QString TlsPath(const QString& file);  // tests/channels/tls/<file>

// An address of this machine off the loopback (its network address, IPv4 first): a server
// there is, for the client, a server on the network. Empty when the machine has none.
QString NetworkAddress();

// A certificate and key for one IP address, made with openssl in the folder; false when that
// did not work (why then says so).
bool MakeCertificate(const QString& address, const QString& folder, QString* why);

// Every login a server of scripts/smtp-server.py received ({"mechanism", "login", "tls"}).
QList<QJsonObject> Logins(const MailServer& server);

// A unique recipient for one case, so a shared maildir finds the case's mail.
QString UniqueRecipient(const QString& tag);
// The saved mail of a recipient ("" when none) and its envelope (the .json beside it).
QString MailFileFor(const MailServer& server, const QString& recipient);
QJsonObject Envelope(const QString& mailFile);
// The mail as Python's MIME parser reads it (tests/channels/check-mail.py).
QJsonObject ParseMail(const QString& mailFile);

// A server that speaks just enough SMTP to fail in one chosen way.
class ScriptedSmtpServer : public QTcpServer {
    Q_OBJECT
  public:
    enum class Fault {
        NoGreeting,        // accepts the connection and says nothing
        DropsInData,       // closes the connection while the message comes in
        SilentAfterData,   // takes the message and never answers it
        OnlyPlainAuth,     // offers AUTH PLAIN only; records what it was sent
        RejectsRecipient,  // refuses RCPT TO with 550
        SlowGreeting,      // greets one byte every 100 ms (4 s in all), then serves
        EndlessEhlo,       // answers EHLO with "250-" lines that do not end (stops at 8 MB)
    };
    Q_ENUM(Fault)
    explicit ScriptedSmtpServer(Fault fault);
    int Port() const { return serverPort(); }
    QByteArray received;  // everything the client sent

  private:
    void Serve(QTcpSocket* socket);
    Fault fault_;
    bool inData_ = false;
    int loginLines_ = 0;
};

// Test rows "code" and "words": the codes with which OwnMailServer's --refuse-data refuses a
// message at its end, and the words scripts/smtp-server.py gives with each.
void AddRefusedAtTheEndOfDataRows();

}  // namespace fahuo::test
