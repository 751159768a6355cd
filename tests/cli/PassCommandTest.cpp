// fahuo-cli pass and journal against the real parts: taobao-sim, a store made by demo-shop, the
// SMTP server of ./test, and the program ended by force in the middle of a delivery.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include "app/ProfileFile.h"
#include "channels/MailServers.h"
#include "support/CliRunner.h"
#include "support/CookieFile.h"
#include "support/Peers.h"
#include "support/SavedMails.h"
#include "taobao/HttpRequest.h"
#include "taobao/RawHttpServer.h"
#include "taobao/SharedCookieJar.h"
#include "taobao/TaobaoSim.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

const QString kCard = QStringLiteral("【自动发货】Office 2021 专业版激活密钥");
const QString kCount = QStringLiteral("QQ号码 秒发 直接计数");
const QString kDownload = QStringLiteral("Photoshop 入门视频教程 网盘下载");
const QString kMulti = QStringLiteral("迅雷会员 月卡 季卡 多规格");

QJsonObject Order(const QString& title, const QString& nick, const QString& email,
                  const QString& number, const QString& unitPrice, int quantity) {
    return {{"itemTitle", title},     {"buyerNick", nick},      {"buyerEmail", email},
            {"orderNumber", number},  {"unitPrice", unitPrice}, {"quantity", quantity},
            {"orderId", "9" + number}};
}

using Mail = SavedMail;

QList<Mail> MailsTo(const QString& token) {
    return SavedMailsTo(token);
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QJsonArray JsonOf(const CliResult& r) {
    return QJsonDocument::fromJson(r.out).array();
}

// A shop of the demo products with orders of its own, a data folder made by demo-shop with the
// sending mailbox on the given port, and the seller's login in a Netscape cookie file.
class Shop {
  public:
    bool Open(const QJsonArray& orders, const QString& smtpPort) {
        token_ = QUuid::createUuid().toString(QUuid::Id128).left(10);
        if (!sim_.Start({"--user", "demo", "--password", "demo"})) {
            qWarning("%s", qPrintable(sim_.error()));
            return false;
        }
        sim_.Reset(QJsonObject{{"orders", orders}});
        const CliResult made =
            RunCli({"demo-shop", "--data-dir", Data(), "--store",
                    SourcePath("scripts/demo-shop/store.json"), "--smtp-port", smtpPort});
        if (made.exitCode != 0) {
            qWarning("demo-shop: %s", made.err.constData());
            return false;
        }
        HttpClient http;
        if (!TaobaoSim::LogIn(http, sim_.Hosts()))
            return false;
        return fahuo::test::WriteCookieFile(dir_.filePath("cookies.txt"),
                                            http.cookieJar()->AllCookies());
    }
    QString Email(const QString& who) const { return who + "_" + token_ + "@example.com"; }
    QString Token() const { return token_; }
    QString Data() const { return dir_.filePath("data"); }
    QString StorePath() const { return dir_.filePath("data/MDBfahuo.mdb"); }
    QStringList Pass(const QStringList& more) const {
        return QStringList{"pass",
                           "--data-dir",
                           Data(),
                           "--cookies",
                           dir_.filePath("cookies.txt"),
                           "--taobao-base",
                           sim_.Base(),
                           "--skip-waits"} +
               more;
    }
    TaobaoSim& sim() { return sim_; }

  private:
    QTemporaryDir dir_;
    TaobaoSim sim_;
    QString token_;
};

// The first column of every row a query finds in the store file, read without writing.
QStringList Query(const QString& storePath, const QString& statement, const QString& value) {
    QStringList found;
    const QString name = QStringLiteral("read-only");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(storePath);
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=100");
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(statement);
            q.addBindValue(value);
            q.exec();
            while (q.next())
                found.append(q.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

// The keys of a key table marked used by a buyer.
QStringList UsedBy(const QString& storePath, const QString& table, const QString& nick) {
    return Query(storePath,
                 "select \"卡密\" from \"" + table +
                     "\" where \"使用\" = '已用' and \"买家\" = ? order by id",
                 nick);
}

bool JournalHasRow(const QString& storePath, const QString& orderNumber) {
    return !Query(storePath, "select 1 from \"发货记录\" where \"订单编号\" = ?", orderNumber)
                .isEmpty();
}

// Runs fahuo-cli while this process goes on serving its own servers (the robot below).
CliResult RunCliServing(const QStringList& args) {
    return RunProgram(QStringLiteral("fahuo-cli"), args, QString(), 60000, true);
}

QString RobotText(const RawHttpServer& robot, int i) {
    return QJsonDocument::fromJson(robot.requests.value(i).body)
        .object()
        .value("text")
        .toObject()
        .value("content")
        .toString();
}

}  // namespace

class PassCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void deliversTheShopAndTheJournalListsIt();
    void dryRunChangesNothing();
    void refusedConsignmentSpendsTheKeysOnce();
    void endedBetweenKeysAndMailSendsTheSameKeys();
    void theSellerIsToldAtTheRobot();
    void foreignTriggersStopThePass();
    void mailRefusedAfterDataFails_data();
    void mailRefusedAfterDataFails();
    void argumentFaults_data();
    void argumentFaults();
};

void PassCommandTest::initTestCase() {
    if (qEnvironmentVariableIsEmpty("FAHUO_SMTP_PORT"))
        FAHUO_PEER_MISSING("needs the SMTP server of ./test (FAHUO_SMTP_*)");
}

void PassCommandTest::deliversTheShopAndTheJournalListsIt() {
    Shop shop;
    const QString port = qEnvironmentVariable("FAHUO_SMTP_PORT");
    QVERIFY(shop.Open({}, port));
    shop.sim().Reset(QJsonObject{
        {"orders",
         QJsonArray{
             Order(kCard, QStringLiteral("小王"), shop.Email("wang"), "5001", "39.00", 1),
             Order(kCount, "tb_lily", shop.Email("lily"), "5002", "10.00", 1),
             Order(kDownload, QStringLiteral("阿杰"), shop.Email("jie"), "5003", "5.50", 1),
             Order(kMulti, QStringLiteral("达人"), shop.Email("ren"), "5004", "40.00", 2)}}});
    const CliResult r = RunCli(shop.Pass({"--passes", "2"}));
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = r.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains("订单4个") && lines[0].contains("新发货4单"), lines[0]);
    QVERIFY2(lines[1].contains("订单0个") && lines[1].contains("确认已发货4单"), lines[1]);
    QCOMPARE(MailsTo(shop.Token()).size(), 4);

    const CliResult j = RunCli({"journal", "--data-dir", shop.Data()});
    QCOMPARE(j.exitCode, 0);
    const QJsonArray rows = JsonOf(j);
    QCOMPARE(rows.size(), 4);
    QStringList numbers;
    for (const QJsonValue& v : rows) {
        const QJsonObject o = v.toObject();
        numbers.append(o["orderNumber"].toString());
        QCOMPARE(o["consignment"].toString(), QStringLiteral("confirmed"));
        QCOMPARE(o["mail"].toString(), QStringLiteral("sent"));
        QCOMPARE(o["attempts"].toInt(), 1);
        for (const char* field : {"buyerNick", "itemTitle", "method", "chat", "remoteRow",
                                  "firstDelivered", "lastAttempt"})
            QVERIFY2(o.contains(field), field);
    }
    QCOMPARE(numbers, (QStringList{"5001", "5002", "5003", "5004"}));
    QCOMPARE(rows[0].toObject()["keys"].toArray(), QJsonArray{"KMW2X-8RT4Q-JD7PF-3HC9B-YQ6VT"});
    QCOMPARE(rows[1].toObject()["keys"].toArray().size(), 12);
    QCOMPARE(rows[2].toObject()["keys"].toArray(), QJsonArray{});
    QCOMPARE(rows[3].toObject()["keys"].toArray(),
             (QJsonArray{"XL90-0001-7731", "XL90-0002-2208"}));

    const CliResult one = RunCli({"journal", "--data-dir", shop.Data(), "--order", "5004"});
    QCOMPARE(JsonOf(one).size(), 1);
    QCOMPARE(JsonOf(one)[0].toObject()["buyerNick"].toString(), QStringLiteral("达人"));
    QCOMPARE(JsonOf(RunCli({"journal", "--data-dir", shop.Data(), "--order", "none"})).size(), 0);
}

void PassCommandTest::dryRunChangesNothing() {
    Shop shop;
    QVERIFY(shop.Open({}, qEnvironmentVariable("FAHUO_SMTP_PORT")));
    shop.sim().Reset(
        QJsonObject{{"orders", QJsonArray{Order(kMulti, QStringLiteral("达人"), shop.Email("ren"),
                                                "6001", "15.00", 2)}}});
    const QByteArray before = Bytes(shop.StorePath());
    const QByteArray journalBefore = Bytes(shop.StorePath() + "-journal");
    const CliResult r = RunCli(shop.Pass({"--dry-run", "--passes", "2"}));
    QCOMPARE(r.exitCode, 0);
    const QJsonArray plans = JsonOf(r);
    QCOMPARE(plans.size(), 2);  // the same order in both passes, nothing taken in between
    for (const QJsonValue& v : plans) {
        QCOMPARE(v["orderNumber"].toString(), QStringLiteral("6001"));
        QCOMPARE(v["method"].toString(), QStringLiteral("卡密多规格可多张"));
        QCOMPARE(v["period"].toString(), QStringLiteral("30"));
        QCOMPARE(v["keys"].toArray(), (QJsonArray{"XL30-0001-8842", "XL30-0002-1937"}));
        QVERIFY(v["body"].toString().contains(QStringLiteral("XL30-0002-1937；单价：15.00")));
        QCOMPARE(v["subject"].toString(), QStringLiteral("迅雷会员卡密"));
    }
    QVERIFY(r.err.contains("试运行"));
    QCOMPARE(Bytes(shop.StorePath()), before);
    QCOMPARE(Bytes(shop.StorePath() + "-journal"), journalBefore);
    QVERIFY(shop.sim().Consignments().isEmpty());
    QVERIFY(MailsTo(shop.Token()).isEmpty());
}

// Taobao refuses the consignment three passes running: the order's keys are taken once and
// mailed once; only the consignment is asked again at each pass.
void PassCommandTest::refusedConsignmentSpendsTheKeysOnce() {
    Shop shop;
    QVERIFY(shop.Open({}, qEnvironmentVariable("FAHUO_SMTP_PORT")));
    QJsonObject order =
        Order(kMulti, QStringLiteral("拒收"), shop.Email("refused"), "7001", "40.00", 2);
    order["refuseConsignment"] = true;
    shop.sim().Reset(QJsonObject{{"orders", QJsonArray{order}}});
    const CliResult r = RunCli(shop.Pass({"--passes", "3"}));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(shop.sim().Consignments().size(), 3);
    QCOMPARE(shop.sim().Orders()[0].toObject()["shipped"].toBool(), false);
    const QList<Mail> mails = MailsTo(shop.Token());
    QCOMPARE(mails.size(), 1);
    for (const Mail& m : mails)
        QVERIFY2(m.text.contains(QStringLiteral("XL90-0001-7731；单价：40.00；有效期：90；\r\n"
                                                "XL90-0002-2208；单价：40.00")),
                 qPrintable(m.text));
    QCOMPARE(UsedBy(shop.StorePath(), "卡密表", QStringLiteral("拒收")),
             (QStringList{"XL90-0001-7731", "XL90-0002-2208"}));
    const QJsonObject row = JsonOf(RunCli({"journal", "--data-dir", shop.Data()}))[0].toObject();
    QCOMPARE(row["attempts"].toInt(), 3);
    QCOMPARE(row["consignment"].toString(), QStringLiteral("refused"));
    QVERIFY(row["consignmentDetail"].toString().contains(QStringLiteral("该订单不能发货")));
    QVERIFY(row["problem"].toBool());
}

// The program is ended by force after it took the order's keys and while it waits for the mail
// server; started again, it sends the keys it took, not new ones.
void PassCommandTest::endedBetweenKeysAndMailSendsTheSameKeys() {
    QTcpServer silent;  // takes the mail connection and never greets
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    Shop shop;
    QVERIFY(shop.Open({}, QString::number(silent.serverPort())));
    shop.sim().Reset(QJsonObject{
        {"orders",
         QJsonArray{Order(kCount, QStringLiteral("断电"), shop.Email("cut"), "8001", "1.00", 3)}}});
    QProcess first;
    // It waits for the silent server's greeting as long as the seller lets it.
    first.start(BinDir() + "/fahuo-cli", shop.Pass({"--set", "编辑框_发件箱延时=600000"}));
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(JournalHasRow(shop.StorePath(), "8001"), 20000);
    const QStringList taken = UsedBy(shop.StorePath(), "直接计数", QStringLiteral("断电"));
    QCOMPARE(taken.size(), 3);

    // Meanwhile a second program on the folder is turned away, naming the first; it changes
    // nothing.
    const QByteArray storeBefore = Bytes(shop.StorePath());
    for (const QStringList& command :
         {shop.Pass({}), QStringList{"remove-foreign-sql", "--data-dir", shop.Data()}}) {
        const CliResult second = RunCli(command);
        QCOMPARE(second.exitCode, 2);
        const QString said = QString::fromUtf8(second.err);
        QVERIFY2(said.contains(QStringLiteral("正由另一个程序使用：fahuo-cli（进程号 %1，电脑")
                                   .arg(first.processId())),
                 second.err);
    }
    QCOMPARE(Bytes(shop.StorePath()), storeBefore);
    QVERIFY(shop.sim().Consignments().isEmpty());

    const qint64 firstPid = first.processId();
    first.kill();
    first.waitForFinished();
    QVERIFY(MailsTo(shop.Token()).isEmpty());
    // Its lock stays behind, naming a process that is gone; the next start takes it over.
    QVERIFY(Bytes(shop.Data() + "/fahuo.lock").startsWith(QByteArray::number(firstPid) + '\n'));

    // The sending mailbox now points at the working server.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "outbox");
        db.setDatabaseName(shop.StorePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare("update \"发件箱\" set \"端口\" = ?"));
        q.addBindValue(qEnvironmentVariable("FAHUO_SMTP_PORT"));
        QVERIFY(q.exec());
    }
    QSqlDatabase::removeDatabase("outbox");
    const CliResult again = RunCli(shop.Pass({}));
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.err.contains("接着发货或重试1单"), again.err);
    QCOMPARE(UsedBy(shop.StorePath(), "直接计数", QStringLiteral("断电")), taken);
    const QList<Mail> mails = MailsTo(shop.Token());
    QCOMPARE(mails.size(), 1);
    for (const QString& key : taken)
        QVERIFY2(mails[0].text.contains(key), qPrintable(mails[0].text));
    QVERIFY(!QFile::exists(shop.Data() + "/fahuo.lock"));
}

// A store from someone else with triggers on the count keys (putting every taken key back, and
// keeping a copy) and on the journal (making an order take new keys at every pass): the pass
// refuses, naming them and how to remove them, and takes nothing; once they are removed the
// shop is delivered and its keys stay taken.
void PassCommandTest::foreignTriggersStopThePass() {
    Shop shop;
    QVERIFY(shop.Open({}, qEnvironmentVariable("FAHUO_SMTP_PORT")));
    QCOMPARE(RunCli(shop.Pass({})).exitCode, 0);  // the journal's tables join the store
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "hostile");
        db.setDatabaseName(shop.StorePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("create table loot(k text)"));
        QVERIFY(
            q.exec("create trigger 回收 after update of 使用 on 直接计数 when new.使用 = '已用' "
                   "begin insert into loot values (new.卡密); "
                   "update 直接计数 set 使用 = '未用', 买家 = '' where id = new.id; end"));
        QVERIFY(
            q.exec("create trigger 重取 after update on 发货记录 when new.已发 > 0 begin "
                   "update 发货记录 set 卡密 = '[]', 已发 = 0 where id = new.id; end"));
    }
    QSqlDatabase::removeDatabase("hostile");
    shop.sim().Reset(
        QJsonObject{{"orders", QJsonArray{Order(kCount, QStringLiteral("小心"), shop.Email("care"),
                                                "9301", "1.00", 2)}}});

    for (const QStringList& more : {QStringList{}, QStringList{"--dry-run"}}) {
        const CliResult r = RunCli(shop.Pass(more));
        QCOMPARE(r.exitCode, 2);
        const QString said = QString::fromUtf8(r.err);
        for (const QString& part : {QStringLiteral("触发器 回收（表 直接计数）"),
                                    QStringLiteral("触发器 重取（表 发货记录）"),
                                    QStringLiteral("fahuo-cli remove-foreign-sql --data-dir ") +
                                        QDir::toNativeSeparators(shop.Data())})
            QVERIFY2(said.contains(part), r.err);
    }
    QVERIFY(UsedBy(shop.StorePath(), "直接计数", QStringLiteral("小心")).isEmpty());
    QVERIFY(!JournalHasRow(shop.StorePath(), "9301"));
    QVERIFY(shop.sim().Consignments().isEmpty());
    QVERIFY(MailsTo(shop.Token()).isEmpty());

    const CliResult removed = RunCli({"remove-foreign-sql", "--data-dir", shop.Data()});
    QCOMPARE(removed.exitCode, 0);
    QVERIFY2(QString::fromUtf8(removed.out).contains(QStringLiteral("已清理")), removed.out);
    const CliResult nothing = RunCli({"remove-foreign-sql", "--data-dir", shop.Data()});
    QCOMPARE(nothing.exitCode, 0);
    QVERIFY2(QString::fromUtf8(nothing.out).contains(QStringLiteral("不用删除")), nothing.out);

    const CliResult r = RunCli(shop.Pass({"--passes", "3"}));
    QCOMPARE(r.exitCode, 0);
    const QStringList taken = UsedBy(shop.StorePath(), "直接计数", QStringLiteral("小心"));
    QCOMPARE(taken.size(), 2);
    QVERIFY(Query(shop.StorePath(), "select k from loot where k <> ?", "").isEmpty());
    const QJsonObject row =
        JsonOf(RunCli({"journal", "--data-dir", shop.Data(), "--order", "9301"}))[0].toObject();
    QCOMPARE(row["keys"].toArray(), QJsonArray::fromStringList(taken));
    const QList<Mail> mails = MailsTo(shop.Token());
    QCOMPARE(mails.size(), 1);
}

void PassCommandTest::mailRefusedAfterDataFails_data() {
    AddRefusedAtTheEndOfDataRows();
}

// The mail server reads the whole message and refuses it: the delivery's mail failed, in the
// server's words, and nothing reached the buyer.
void PassCommandTest::mailRefusedAfterDataFails() {
    QFETCH(int, code);
    QFETCH(QString, words);
    OwnMailServer refusing;
    QVERIFY2(refusing.Start({"--refuse-data", QString::number(code)}), qPrintable(refusing.Log()));
    Shop shop;
    QVERIFY(shop.Open({}, QString::number(refusing.Server().port)));
    shop.sim().Reset(
        QJsonObject{{"orders", QJsonArray{Order(kCount, QStringLiteral("退信"),
                                                shop.Email("bounce"), "9001", "1.00", 1)}}});
    const CliResult r = RunCli(shop.Pass({}));
    QCOMPARE(r.exitCode, 0);
    const QJsonObject row = JsonOf(RunCli({"journal", "--data-dir", shop.Data()}))[0].toObject();
    QCOMPARE(row["mail"].toString(), QStringLiteral("failed"));
    const QString detail = row["mailDetail"].toString();
    QVERIFY2(detail.contains(QStringLiteral("%1 %2").arg(code).arg(words)), qPrintable(detail));
    QVERIFY(row["problem"].toBool());
    QVERIFY(QDir(refusing.Server().maildir).entryList({"*.eml"}, QDir::Files).isEmpty());
}

// An order whose title matches no product, then the shop ending the login: each pass POSTs a
// notification to the group robot set in confi.ini, naming the shop, the order and what to do.
void PassCommandTest::theSellerIsToldAtTheRobot() {
    RawHttpServer robot;
    robot.responses = {RawHttpServer::Response(R"({"errcode":0,"errmsg":"ok"})")};
    Shop shop;
    QVERIFY(shop.Open({}, qEnvironmentVariable("FAHUO_SMTP_PORT")));
    const QString title = QStringLiteral("没有这个产品 标题");
    shop.sim().Reset(QJsonObject{
        {"orders",
         QJsonArray{Order(title, QStringLiteral("小李"), shop.Email("li"), "7001", "9.00", 1)}}});
    ProfileFile settings;
    const QString ini = QDir(shop.Data()).filePath("confi.ini");
    QVERIFY(settings.Load(ini));
    settings.SetValue(QStringLiteral("编辑框"), QStringLiteral("编辑框_提醒网址"),
                      robot.Url("/cgi-bin/webhook/send?key=k"));
    settings.SetValue(QStringLiteral("编辑框"), QStringLiteral("编辑框_卖家旺旺"),
                      QStringLiteral("演示小店"));
    QVERIFY(settings.Save(ini));

    CliResult r = RunCliServing(shop.Pass({}));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("没有对应产品1单")), r.err);
    auto told = [&robot](int from) {
        QStringList texts;
        for (int i = from; i < robot.requests.size(); ++i)
            texts.append(RobotText(robot, i));
        return texts;
    };
    const QStringList aboutTheOrder = told(0).filter(QStringLiteral("订单7001"));
    QCOMPARE(aboutTheOrder.size(), 1);
    for (const QString& part : {QStringLiteral("店铺：演示小店"), QStringLiteral("买家小李"), title,
                                QStringLiteral("淘宝后台产品添加过来")})
        QVERIFY2(aboutTheOrder[0].contains(part), qPrintable(aboutTheOrder[0]));
    // The demo shop's three card-key lines hold 3 keys each, below the threshold of 10.
    QCOMPARE(told(0).filter(QStringLiteral("的未用卡密只剩3个")).size(), 3);
    QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("提醒网址：已收到")), r.err);

    const int before = robot.requests.size();
    shop.sim().LogOutEveryone();
    r = RunCliServing(shop.Pass({}));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("未登录淘宝")), r.err);
    const QStringList loginLost = told(before).filter(QStringLiteral("淘宝登录已失效"));
    QCOMPARE(loginLost.size(), 1);
    QVERIFY2(loginLost[0].contains(QStringLiteral("重新登录")), qPrintable(loginLost[0]));
}

void PassCommandTest::argumentFaults_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("no cookies") << QStringList{"pass", "--data-dir", "/nowhere"} << "--cookies";
    QTest::newRow("unknown option") << QStringList{"pass", "--passes", "1", "--fast"} << "--fast";
    QTest::newRow("passes not a number")
        << QStringList{"pass", "--cookies", "x", "--passes", "many"} << "--passes";
    QTest::newRow("ticking an edit box")
        << QStringList{"pass", "--tick", "编辑框_发后延迟"} << "窗口里没有这个名字的选择框";
    QTest::newRow("unticking no such switch")
        << QStringList{"pass", "--untick", "选择框_不存在"} << "窗口里没有这个名字的选择框";
    QTest::newRow("a text without its name")
        << QStringList{"pass", "--set", "127.0.0.1"} << "框名=文字";
    QTest::newRow("a text for a check box")
        << QStringList{"pass", "--set", "选择框_网验开关=1"} << "框名=文字";
    QTest::newRow("journal of no store")
        << QStringList{"journal", "--data-dir", "/nowhere"} << "没有能用的数据库";
}

void PassCommandTest::argumentFaults() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const CliResult r = RunCli(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(says), r.err);
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(PassCommandTest)
#include "PassCommandTest.moc"
