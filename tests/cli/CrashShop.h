#pragma once

// The shop the crash test kills fahuo-cli in: taobao-sim with paid orders of every method, the
// SMTP server and MariaDB of ./test, and a data folder made by demo-shop with two web-site
// products added. Each run gets a fresh copy of the folder and orders of its own, and its outcome
// is read back through the interfaces a seller or a script has: `fahuo-cli journal`, the store
// file, the sim's /sim/orders and /sim/consignments, the seller's MySQL rows and the saved mails.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "engine/MariaDb.h"
#include "support/CliRunner.h"
#include "support/CookieFile.h"
#include "support/TestPaths.h"
#include "taobao/HttpRequest.h"
#include "taobao/SharedCookieJar.h"
#include "taobao/TaobaoSim.h"

namespace fahuo::test {

// One paid order of a run, as posted to the sim.
struct CrashOrder {
    QString number;
    QString orderId;
    QString title;
    QString method;
    QString email;
    QString unitPrice;
    int quantity = 1;
    QString subjectMark;  // a text only the subject of this product's mail holds
};

// What fahuo-cli did when started once.
struct Started {
    bool killed = false;  // ended by the injected SIGKILL
    int exitCode = -1;
    QByteArray err;
};

class CrashShop {
  public:
    // Starts the sim, makes the MySQL database and the template folder. False with a reason.
    bool Open(QString* error) {
        token_ = QUuid::createUuid().toString(QUuid::Id128).left(8);
        // Order numbers are digits, as Taobao's are.
        series_ = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        if (!sim_.Start({"--user", "demo", "--password", "demo"})) {
            *error = "taobao-sim: " + sim_.error();
            return false;
        }
        if (!db_.Create(error))
            return false;
        const QString made = Template();
        const CliResult r = RunCli({"demo-shop", "--data-dir", made, "--store",
                                    SourcePath("scripts/demo-shop/store.json"), "--smtp-port",
                                    qEnvironmentVariable("FAHUO_SMTP_PORT")});
        if (r.exitCode != 0) {
            *error = "demo-shop: " + QString::fromUtf8(r.err);
            return false;
        }
        if (!AddWebsiteProducts(made + "/MDBfahuo.mdb", error))
            return false;
        HttpClient http;
        if (!TaobaoSim::LogIn(http, sim_.Hosts())) {
            *error = "cannot log in to taobao-sim";
            return false;
        }
        return fahuo::test::WriteCookieFile(dir_.filePath("cookies.txt"),
                                            http.cookieJar()->AllCookies());
    }

    // The orders of run n: one of every method, a second count-key order, and a trade of two
    // sub-orders (a card key and count keys: one order number, two order ids, one buyer).
    QList<CrashOrder> OrdersOf(int run) const {
        const QString base = QStringLiteral("77%1%2").arg(series_).arg(run, 4, 10, QChar('0'));
        const QString count = QStringLiteral("QQ号码 秒发 直接计数");
        const QString card = QStringLiteral("【自动发货】Office 2021 专业版激活密钥");
        QList<CrashOrder> orders = {
            {"1", "", count, QStringLiteral("直接计数"), "", "1.00", 3, QStringLiteral("QQ号码")},
            {"2", "", card, QStringLiteral("卡密有卡期"), "", "39.00", 1, QStringLiteral("Office")},
            {"3", "", QStringLiteral("迅雷会员 月卡 季卡 多规格"),
             QStringLiteral("卡密多规格可多张"), "", "40.00", 2, QStringLiteral("迅雷")},
            {"4", "", QStringLiteral("Photoshop 入门视频教程 网盘下载"), QStringLiteral("直接下载"),
             "", "5.00", 1, QStringLiteral("Photoshop")},
            {"5", "", kTimed, QStringLiteral("计时网验"), "", "10.00", 1,
             QStringLiteral("开通成功")},
            {"6", "", kCounted, QStringLiteral("计数计时网验"), "", "20.00", 1,
             QStringLiteral("开通成功")},
            {"7", "", count, QStringLiteral("直接计数"), "", "1.00", 2, QStringLiteral("QQ号码")},
            {"8", "", card, QStringLiteral("卡密有卡期"), "", "39.00", 1, QStringLiteral("Office")},
            {"8", "", count, QStringLiteral("直接计数"), "", "1.00", 2, QStringLiteral("QQ号码")},
        };
        for (int i = 0; i < orders.size(); ++i) {
            orders[i].number = base + orders[i].number;
            orders[i].orderId = QStringLiteral("%1-%2").arg(run).arg(i + 1);
            orders[i].email = QStringLiteral("o%1_%2@example.com").arg(orders[i].number, token_);
        }
        return orders;
    }

    // A fresh data folder for run n, a copy of the template, and the sim holding its orders.
    QString Prepare(int run) {
        const QString folder = dir_.filePath(QStringLiteral("run%1").arg(run));
        QDir().mkpath(folder);
        for (const QString& name : QDir(Template()).entryList(QDir::Files))
            QFile::copy(Template() + "/" + name, folder + "/" + name);
        QJsonArray orders;
        for (const CrashOrder& o : OrdersOf(run))
            orders.append(QJsonObject{{"itemTitle", o.title},
                                      {"buyerNick", "buyer" + o.number.right(3)},
                                      {"buyerEmail", o.email},
                                      {"orderNumber", o.number},
                                      {"unitPrice", o.unitPrice},
                                      {"quantity", o.quantity},
                                      {"orderId", o.orderId}});
        sim_.Reset(QJsonObject{{"orders", orders}});
        return folder;
    }

    // `fahuo-cli pass --passes 2 --skip-waits` on the folder with the web-site switch on and the
    // seller's MySQL settings; under strace when a syscall to kill at is given (or to count the
    // syscalls into traceLog).
    Started Pass(const QString& folder, const QString& syscall = {}, int n = 0,
                 const QString& traceLog = {}) {
        QStringList args = {"pass",
                            "--data-dir",
                            folder,
                            "--cookies",
                            dir_.filePath("cookies.txt"),
                            "--taobao-base",
                            sim_.Base(),
                            "--skip-waits",
                            "--passes",
                            "2",
                            "--tick",
                            QStringLiteral("选择框_网验开关"),
                            "--set",
                            QStringLiteral("组合框ip=") + MariaDb::Host(),
                            "--set",
                            QStringLiteral("编辑框_数据库端口1=") + MariaDb::Port(),
                            "--set",
                            QStringLiteral("编辑框_数据库用户名1=") + MariaDb::User(),
                            "--set",
                            QStringLiteral("编辑框_数据库密码1=") + MariaDb::Password(),
                            "--set",
                            QStringLiteral("编辑框_数据库名1=") + db_.Name(),
                            "--set",
                            QStringLiteral("编辑框_计时网验数据库=") + db_.Name()};
        QString program = BinDir() + "/fahuo-cli";
        if (!syscall.isEmpty() || !traceLog.isEmpty()) {
            QStringList strace = {"-f", "-qq", "-o", traceLog.isEmpty() ? "/dev/null" : traceLog};
            if (!syscall.isEmpty())
                strace += {"-e", "trace=" + syscall, "-e",
                           QStringLiteral("inject=%1:signal=KILL:when=%2").arg(syscall).arg(n)};
            else
                strace += {"-e", "trace=" + TracedSyscalls().join(',')};
            args = strace + QStringList{program} + args;
            program = QStringLiteral("strace");
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LeakSanitizer cannot look at a traced process; leaks are the other tests' business.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        p.setProcessEnvironment(env);
        p.start(program, args);
        Started s;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            s.err = "did not end within two minutes";
            return s;
        }
        s.err = p.readAllStandardError();
        s.killed = p.exitStatus() == QProcess::CrashExit;
        s.exitCode = s.killed ? -1 : p.exitCode();
        return s;
    }

    static QStringList TracedSyscalls() {
        return {"fdatasync", "pwrite64", "write", "sendto", "connect"};
    }

    // Every key of the template's key tables.
    QStringList AllKeys() const {
        QStringList keys;
        for (const QString& table : {QStringLiteral("卡密表"), QStringLiteral("直接计数")})
            keys += Column(Template() + "/MDBfahuo.mdb",
                           QStringLiteral("select \"卡密\" from \"%1\"").arg(table));
        return keys;
    }

    // The keys of a folder's store marked used.
    static QStringList UsedKeys(const QString& folder) {
        QStringList keys;
        for (const QString& table : {QStringLiteral("卡密表"), QStringLiteral("直接计数")})
            keys += Column(
                folder + "/MDBfahuo.mdb",
                QStringLiteral("select \"卡密\" from \"%1\" where \"使用\" = '已用'").arg(table));
        return keys;
    }

    static QJsonArray Journal(const QString& folder) {
        return QJsonDocument::fromJson(RunCli({"journal", "--data-dir", folder}).out).array();
    }

    // The MySQL rows (by order number) of both web-site tables.
    QStringList MysqlOrderNumbers() const {
        QStringList numbers;
        for (const QStringList& row : db_.Rows("yonghu"))
            numbers.append(row.value(0));
        for (const QStringList& row : db_.Rows("proxy_proxy_order"))
            numbers.append(row.value(0));
        return numbers;
    }

    TaobaoSim& sim() { return sim_; }
    QString Token() const { return token_; }

    inline static const QString kTimed = QStringLiteral("网站会员 包月 计时");
    inline static const QString kCounted = QStringLiteral("代理 点数 计数计时");

  private:
    QString Template() const { return dir_.filePath("template"); }

    static bool AddWebsiteProducts(const QString& store, QString* error) {
        const QString name = QStringLiteral("crash-shop");
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(store);
            ok = db.open();
            for (const QStringList& p :
                 {QStringList{kTimed, QStringLiteral("计时网验"), "10", "1", "30"},
                  QStringList{kCounted, QStringLiteral("计数计时网验"), "20", "100", "30"}}) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral(
                    "insert into \"产品表\"(\"产品\", \"方式\", \"最低价\", \"最低价数量\", "
                    "\"最低价天\", \"邮件标题\", \"邮件内容\") values (?, ?, ?, ?, ?, ?, ?)"));
                for (const QString& v : p)
                    q.addBindValue(v);
                q.addBindValue(QStringLiteral("开通成功（订单{title_bianhao}）"));
                q.addBindValue(QStringLiteral("{email_buyWang}您好，已为您开通{email_canpin}。"));
                ok = ok && q.exec();
            }
            if (!ok)
                *error = "cannot add the web-site products: " + db.lastError().text();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    static QStringList Column(const QString& store, const QString& statement) {
        static int n = 0;
        const QString name = QStringLiteral("crash-read-%1").arg(++n);
        QStringList values;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(store);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(statement)) {
                    while (q.next())
                        values.append(q.value(0).toString());
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
        return values;
    }

    QTemporaryDir dir_;
    TaobaoSim sim_;
    MariaDb db_;
    QString token_;
    QString series_;
};

}  // namespace fahuo::test
