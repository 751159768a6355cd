#pragma once

// What the benches that run the whole engine share: the helper servers they start (the SMTP
// server, taobao-sim) and the sim's admin calls, the shop they stock, a failure that stops them,
// and the dialogs of a program without a window.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTcpServer>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "BenchFigures.h"
#include "platform/UserDialogs.h"
#include "store/DeliveryMethod.h"
#include "store/LocalStore.h"
#include "store/StoreSchema.h"

namespace fahuo::bench {

// The helper processes running now: stopped at the end of main, or by Fail, which leaves main
// without its destructors (and keeps the work folder with the helpers' logs).
inline QList<QProcess*>& RunningHelpers() {
    static QList<QProcess*> running;
    return running;
}

inline void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

[[noreturn]] inline void Fail(const QString& what) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(what));
    for (QProcess* helper : RunningHelpers())
        Stop(*helper);
    std::exit(1);
}

// Nothing is shown without a window; what the program would tell the seller goes to stderr.
class ConsoleDialogs : public UserDialogs {
  public:
    void ShowMessage(const QString& text) override { Say(text); }
    void ShowNotice(const QString& text) override { Say(text); }
    void Ask(const Question& question, std::function<void(bool)> answered) override {
        Say(question.text);
        if (answered)
            answered(false);
    }
    QString ClipboardText() const override { return {}; }
    void SetClipboardText(const QString&) override {}
    void OpenInBrowser(const QString&) override {}

  private:
    static void Say(const QString& text) { std::fprintf(stderr, "  (%s)\n", qPrintable(text)); }
};

// A helper process that says on its first line where it listens; killed with this object. What
// it writes afterwards goes to a log file in the work folder: left in the pipe, it would pile up
// in this process's memory, which the benches measure.
class Server {
  public:
    void Start(const QString& program, const QStringList& arguments, const QString& log,
               const char* name) {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setStandardErrorFile(log);
        process_.start();
        RunningHelpers().append(&process_);
        if (!process_.waitForStarted(10000))
            Fail(QStringLiteral("%1 did not start: %2").arg(name, process_.errorString()));
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(15000))
                Fail(QStringLiteral("%1 said nothing (see %2)").arg(name, log));
        }
        firstLine_ = QString::fromUtf8(process_.readLine()).trimmed();
        log_.setFileName(log);
        if (!log_.open(QIODevice::Append))
            Fail(QStringLiteral("cannot write %1").arg(log));
        log_.write(process_.readAllStandardOutput());
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { log_.write(process_.readAllStandardOutput()); });
    }
    ~Server() {
        RunningHelpers().removeOne(&process_);
        Stop(process_);
    }
    QString FirstLine() const { return firstLine_; }

  private:
    QProcess process_;
    QFile log_;
    QString firstLine_;
};

inline quint16 FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        Fail(QStringLiteral("no free port"));
    return probe.serverPort();
}

// taobao-sim's admin API, through curl: its answer to a new order lists every order the sim
// holds, which grows over a long run, and reading it in this process would weigh on the memory
// the benches measure.
inline QByteArray SimAdmin(const QString& base, const QString& path, const QByteArray& post = {}) {
    QProcess curl;
    QStringList arguments{QStringLiteral("-sS"), QStringLiteral("--fail"), base + path};
    if (!post.isEmpty())
        arguments += {QStringLiteral("--data-binary"), QStringLiteral("@-"), QStringLiteral("-o"),
                      QProcess::nullDevice()};
    curl.start(QStringLiteral("curl"), arguments);
    curl.write(post);
    curl.closeWriteChannel();
    if (!curl.waitForFinished(60000) || curl.exitStatus() != QProcess::NormalExit ||
        curl.exitCode() != 0)
        Fail(QStringLiteral("taobao-sim %1: %2")
                 .arg(path, QString::fromUtf8(curl.readAllStandardError())));
    return curl.readAllStandardOutput();
}

// A shop of one count-key product that mails each buyer a key (and chats when a chat text is
// given), the product's keys and one sending mailbox on the local SMTP server.
inline void StockTheShop(const QString& dataDir, const QString& product, int keys, quint16 smtpPort,
                         const QString& chat = {}) {
    LocalStore store;
    if (!store.Open(dataDir))
        Fail(QStringLiteral("store: %1").arg(store.LastError()));
    const StoreResult added = store.Insert(
        table::kProducts,
        {QStringLiteral("产品"), QStringLiteral("方式"), QStringLiteral("最低价"),
         QStringLiteral("最低价天"), QStringLiteral("收件箱"), QStringLiteral("邮件标题"),
         QStringLiteral("邮件内容")},
        {product, method::kDirectCount, QStringLiteral("1"), QStringLiteral("1"), chat,
         QStringLiteral("QQ号码（订单{title_bianhao}）"),
         QStringLiteral("{email_buyWang}您好，您的号码如下（号码----密码）：\r\n{email_Q}")});
    const StoreResult outbox =
        store.Insert(table::kOutbox,
                     {QStringLiteral("产品"), QStringLiteral("发件箱"), QStringLiteral("密码"),
                      QStringLiteral("邮箱服务器"), QStringLiteral("端口")},
                     {QString(), QStringLiteral("shop@demo.example"), QStringLiteral("demo"),
                      QStringLiteral("127.0.0.1"), QString::number(smtpPort)});
    const StoreResult stock = FillCountKeys(store, keys, [&product](int) { return product; });
    if (!added || !outbox || !stock)
        Fail(QStringLiteral("stocking the shop: %1 %2 %3")
                 .arg(added.error, outbox.error, stock.error));
}

// The local SMTP server, saving each mail into mailDir, which is emptied of an earlier run's
// mails first (a kept --dir); its port.
inline quint16 StartMailServer(Server& smtp, const WorkFolder& folder, const QString& mailDir) {
    for (const QString& old : QDir(mailDir).entryList(QDir::Files))
        QFile::remove(QDir(mailDir).filePath(old));
    const quint16 port = FreePort();
    smtp.Start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(FAHUO_SMTP_SERVER_SCRIPT), QStringLiteral("--port"),
                QString::number(port), QStringLiteral("--maildir"), mailDir},
               QDir(folder.path()).filePath(QStringLiteral("smtp.log")), "the SMTP server");
    return port;
}

// taobao-sim on a free port with the arguments; its base address.
inline QString StartSim(Server& sim, const WorkFolder& folder, const QStringList& arguments) {
    sim.Start(QCoreApplication::applicationDirPath() + QStringLiteral("/taobao-sim"),
              QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments,
              QDir(folder.path()).filePath(QStringLiteral("taobao-sim.log")), "taobao-sim");
    const QString base = sim.FirstLine().section(QLatin1Char(' '), -1);
    if (!base.startsWith(QStringLiteral("http://")))
        Fail(QStringLiteral("taobao-sim said: %1").arg(sim.FirstLine()));
    return base;
}

// --no-flush: the store's commits skip the flush to disk, to show what is left without it. The
// journal mode is chosen at the store's first write, which asks for full sync again: an empty
// transaction makes that choice first.
inline void SkipFlushesIf(const QStringList& args, LocalStore& store) {
    if (!args.contains(QStringLiteral("--no-flush")))
        return;
    if (StoreTransaction first(store); !first.Commit())
        Fail(QStringLiteral("store: %1").arg(store.LastError()));
    QSqlQuery q(store.Database());
    if (!q.exec(QStringLiteral("PRAGMA synchronous = OFF")))
        Fail(QStringLiteral("PRAGMA synchronous: %1").arg(q.lastError().text()));
}

}  // namespace fahuo::bench
