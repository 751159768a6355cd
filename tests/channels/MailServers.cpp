#include "MailServers.h"

#include <QDir>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <memory>

#include "support/TestPaths.h"

namespace fahuo::test {

int FreePort(const QString& host) {
    QTcpServer probe;
    probe.listen(QHostAddress(host), 0);
    return probe.serverPort();
}

QString NetworkAddress() {
    QString v6;
    for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
        if (!(face.flags() & QNetworkInterface::IsUp) ||
            (face.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : face.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.isLoopback() || a.isLinkLocal() || a.isNull())
                continue;
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                return a.toString();
            if (v6.isEmpty() && a.protocol() == QAbstractSocket::IPv6Protocol)
                v6 = a.toString();
        }
    }
    return v6;
}

bool MakeCertificate(const QString& address, const QString& folder, QString* why) {
    HostProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                   "/CN=" + address, "-addext", "subjectAltName=IP:" + address, "-keyout",
                   folder + "/server.key", "-out", folder + "/server.crt"});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *why = QStringLiteral("openssl: ") + openssl.errorString() + QLatin1Char(' ') +
               QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    return true;
}

QList<QJsonObject> Logins(const MailServer& server) {
    QList<QJsonObject> logins;
    QFile file(server.maildir + QStringLiteral("/logins.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return logins;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            logins.append(QJsonDocument::fromJson(line).object());
    return logins;
}

QString TlsPath(const QString& file) {
    return SourcePath(QStringLiteral("tests/channels/tls/") + file);
}

OwnMailServer::~OwnMailServer() {
    Stop();
}

bool OwnMailServer::Start(const QStringList& arguments, int port, const QString& host) {
    server_.host = host;
    server_.port = port ? port : FreePort(host);
    server_.maildir = dir_.path() + QStringLiteral("/mail");
    QDir().mkpath(server_.maildir);
    process_ = std::make_unique<HostProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{SourcePath(QStringLiteral("scripts/smtp-server.py")), QStringLiteral("--port"),
                    QString::number(server_.port), QStringLiteral("--maildir"), server_.maildir,
                    QStringLiteral("--host"), host} +
            arguments);
    // The server says "ready" once it listens.
    while (process_->waitForReadyRead(10000)) {
        log_ += QString::fromUtf8(process_->readAll());
        if (log_.contains(QStringLiteral("ready")))
            return true;
    }
    log_ += QString::fromUtf8(process_->readAll());
    return false;
}

void OwnMailServer::Stop() {
    if (!process_)
        return;
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished();
    }
    process_.reset();
}

MailServer SharedMailServer(OwnMailServer& fallback) {
    const QString host = qEnvironmentVariable("FAHUO_SMTP_HOST");
    const int port = qEnvironmentVariableIntValue("FAHUO_SMTP_PORT");
    const QString maildir = qEnvironmentVariable("FAHUO_SMTP_MAILDIR");
    if (!host.isEmpty() && port > 0 && !maildir.isEmpty())
        return {host, port, maildir};
    if (!fallback.Start())
        qFatal("cannot start scripts/smtp-server.py: %s", qPrintable(fallback.Log()));
    return fallback.Server();
}

QString UniqueRecipient(const QString& tag) {
    return QStringLiteral("buyer-%1-%2@example.com")
        .arg(tag, QUuid::createUuid().toString(QUuid::Id128).left(12));
}

QString MailFileFor(const MailServer& server, const QString& recipient) {
    QString stem = recipient;
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9@._+-]")), QStringLiteral("_"));
    const QStringList files = QDir(server.maildir)
                                  .entryList({QStringLiteral("*-") + stem + QStringLiteral(".eml")},
                                             QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : server.maildir + QLatin1Char('/') + files.last();
}

QJsonObject Envelope(const QString& mailFile) {
    QFile file(mailFile.left(mailFile.size() - 4) + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject ParseMail(const QString& mailFile) {
    HostProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {SourcePath(QStringLiteral("tests/channels/check-mail.py")), mailFile});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning("check-mail.py: %s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

ScriptedSmtpServer::ScriptedSmtpServer(Fault fault) : fault_(fault) {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection())
            Serve(socket);
    });
}

void ScriptedSmtpServer::Serve(QTcpSocket* socket) {
    if (fault_ == Fault::NoGreeting)
        return;
    if (fault_ == Fault::SlowGreeting) {
        auto* drip = new QTimer(socket);
        auto greeting = std::make_shared<QByteArray>("220 scripted ESMTP, one byte at a time\r\n");
        connect(drip, &QTimer::timeout, socket, [socket, drip, greeting] {
            socket->write(greeting->left(1));
            greeting->remove(0, 1);
            if (greeting->isEmpty())
                drip->stop();
        });
        drip->start(100);
    } else {
        socket->write("220 scripted ESMTP\r\n");
    }
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        while (socket->canReadLine() || (inData_ && socket->bytesAvailable())) {
            if (inData_) {
                const QByteArray chunk = socket->readAll();
                received += chunk;
                if (fault_ == Fault::DropsInData) {
                    socket->abort();
                    return;
                }
                continue;  // SilentAfterData: swallow everything
            }
            const QByteArray line = socket->readLine();
            received += line;
            const QByteArray command = line.trimmed().toUpper();
            if (command.startsWith("EHLO") && fault_ == Fault::EndlessEhlo) {
                // Keeps the client's buffer fed for as long as it reads.
                auto pumped = std::make_shared<qint64>(0);
                auto pump = [socket, pumped] {
                    const QByteArray line = "250-" + QByteArray(70, 'X') + "\r\n";
                    while (socket->bytesToWrite() < 256 * 1024 && *pumped < 8 * 1024 * 1024) {
                        socket->write(line);
                        *pumped += line.size();
                    }
                };
                connect(socket, &QTcpSocket::bytesWritten, socket, pump);
                pump();
            } else if (command.startsWith("EHLO"))
                socket->write(fault_ == Fault::OnlyPlainAuth
                                  ? "250-scripted\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n"
                                  : "250-scripted\r\n250 AUTH LOGIN PLAIN\r\n");
            else if (command.startsWith("HELO") || command.startsWith("MAIL") ||
                     command.startsWith("RSET"))
                socket->write("250 OK\r\n");
            else if (command.startsWith("AUTH PLAIN"))
                socket->write("235 OK\r\n");
            else if (command.startsWith("AUTH LOGIN")) {
                socket->write("334 VXNlcm5hbWU6\r\n");
                loginLines_ = 2;
            } else if (command.startsWith("RCPT"))
                socket->write(fault_ == Fault::RejectsRecipient ? "550 no such user\r\n"
                                                                : "250 OK\r\n");
            else if (command == "DATA") {
                socket->write("354 go ahead\r\n");
                inData_ = true;
            } else if (command == "QUIT") {
                socket->write("221 bye\r\n");
                socket->disconnectFromHost();
                return;
            } else if (loginLines_ > 0) {
                // The user and password lines of AUTH LOGIN.
                socket->write(--loginLines_ ? "334 UGFzc3dvcmQ6\r\n" : "235 OK\r\n");
            } else
                socket->write("500 unknown\r\n");
        }
    });
}

void AddRefusedAtTheEndOfDataRows() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words");
    QTest::newRow("451 try later") << 451 << "4.3.0 Temporary local problem, try again later";
    QTest::newRow("550 spam") << 550 << "5.7.1 Message rejected as spam";
    QTest::newRow("552 too big") << 552 << "5.3.4 Message size exceeds fixed maximum message size";
    QTest::newRow("554 refused") << 554 << "5.7.0 Transaction failed: message content rejected";
}

}  // namespace fahuo::test
