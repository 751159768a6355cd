// The seller's notifications against real parts: a loopback HTTP server standing in for the
// group robots, and the SMTP server of ./test (or one of the test's own).
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QtTest>

#include "MailServers.h"
#include "channels/ChannelsModule.h"
#include "channels/SellerNoticeChannels.h"
#include "channels/WebHook.h"
#include "platform/NoWindowSystem.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"
#include "taobao/RawHttpServer.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

const QByteArray kRobotOk = R"({"errcode":0,"errmsg":"ok"})";

// The channels over an outbox of one mailbox on the test's SMTP server.
struct Notices {
    explicit Notices(const MailServer& server) : outbox(0, 7) {
        outbox.appendRow({new QStandardItem("1"), new QStandardItem(""),
                          new QStandardItem(QStringLiteral("shop-alerts@example.com")),
                          new QStandardItem(QStringLiteral("secret")),
                          new QStandardItem(server.host),
                          new QStandardItem(QString::number(server.port)), new QStandardItem("")});
        controls.SetView(QStringLiteral("超级列表框_发件箱"), &outbox);
        controls.SetText(QStringLiteral("编辑框_卖家旺旺"), QStringLiteral("青鸾数码专营店"));
        controls.SetText(QStringLiteral("编辑框_发件箱延时"), QStringLiteral("5000"));
    }
    SellerNoticeChannels& Channels() { return channels.Notices(); }

    QStandardItemModel outbox;
    MapControls controls;
    RecordingDialogs dialogs;
    VirtualClock clock;
    NoWindowSystem windows;
    ChannelsModule channels{controls, dialogs, clock, windows};
};

QJsonObject Posted(const RawHttpServer& server, int i) {
    return QJsonDocument::fromJson(server.requests.value(i).body).object();
}

QString PostedText(const RawHttpServer& server, int i) {
    return Posted(server, i).value("text").toObject().value("content").toString();
}

}  // namespace

class SellerNoticesTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void robotMessageForm_data();
    void robotMessageForm();
    void postedToTheRobot();
    void robotAnswers_data();
    void robotAnswers();
    void sameEventQuietForThirtyMinutes();
    void mailToTheSeller();
    void mailThatCannotGo_data();
    void mailThatCannotGo();
    void testButton();

  private:
    OwnMailServer own_;
    MailServer server_;
};

void SellerNoticesTest::initTestCase() {
    server_ = SharedMailServer(own_);
}

void SellerNoticesTest::robotMessageForm_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("feishu");
    QTest::newRow("WeCom") << "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k" << false;
    QTest::newRow("DingTalk") << "https://oapi.dingtalk.com/robot/send?access_token=t" << false;
    QTest::newRow("Feishu") << "https://open.feishu.cn/open-apis/bot/v2/hook/abc" << true;
    QTest::newRow("Lark") << " https://open.larksuite.com/open-apis/bot/v2/hook/abc " << true;
    QTest::newRow("a look-alike host") << "https://open.feishu.cn.example.com/hook" << false;
}

void SellerNoticesTest::robotMessageForm() {
    QFETCH(QString, address);
    QFETCH(bool, feishu);
    const QString text = QStringLiteral("库存不足\n\"引号\"");
    const QJsonObject message = QJsonDocument::fromJson(RobotTextMessage(address, text)).object();
    if (feishu) {
        QCOMPARE(message.value("msg_type").toString(), QStringLiteral("text"));
        QCOMPARE(message.value("content").toObject().value("text").toString(), text);
    } else {
        QCOMPARE(message.value("msgtype").toString(), QStringLiteral("text"));
        QCOMPARE(message.value("text").toObject().value("content").toString(), text);
    }
    QCOMPARE(message.size(), 2);
}

// One POST of JSON per notification, naming the shop, what happened and when.
void SellerNoticesTest::postedToTheRobot() {
    RawHttpServer robot;
    robot.responses = {RawHttpServer::Response(kRobotOk)};
    Notices n(server_);
    n.controls.SetText(QStringLiteral("编辑框_提醒网址"), robot.Url("/cgi-bin/webhook/send?key=k"));
    const NoticeSent sent =
        n.Channels().Tell({"LowStock", "QQ会员", QStringLiteral("产品“QQ会员”的未用卡密只剩2个")});
    QVERIFY(sent.hookSet && sent.hookError.isEmpty());
    QVERIFY(!sent.mailSet);
    QVERIFY(sent.Reached());
    QCOMPARE(robot.requests.size(), 1);
    const RawRequest& r = robot.requests[0];
    QCOMPARE(r.requestLine, QByteArray("POST /cgi-bin/webhook/send?key=k HTTP/1.1"));
    QVERIFY(r.Header("Content-Type").startsWith("application/json"));
    QCOMPARE(PostedText(robot, 0), QStringLiteral("【青鸾自动发货】店铺：青鸾数码专营店\n"
                                                  "产品“QQ会员”的未用卡密只剩2个\n"
                                                  "时间：2014-11-14 04:34:42"));
    QVERIFY(n.dialogs.notices.isEmpty());
}

void SellerNoticesTest::robotAnswers_data() {
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("error");
    QTest::newRow("DingTalk keyword missing")
        << RawHttpServer::Response(R"({"errcode":310000,"errmsg":"keywords not in content"})")
        << QStringLiteral("机器人拒收（310000）：keywords not in content");
    QTest::newRow("Feishu refusal")
        << RawHttpServer::Response(R"({"code":19021,"msg":"sign match fail"})")
        << QStringLiteral("机器人拒收（19021）：sign match fail");
    QTest::newRow("Feishu success")
        << RawHttpServer::Response(R"({"code":0,"msg":"success"})") << QString();
    QTest::newRow("not found") << RawHttpServer::Response("gone", {}, "404 Not Found")
                               << QStringLiteral("网址回答 HTTP 404");
    QTest::newRow("plain text 200") << RawHttpServer::Response("ok") << QString();
}

// The robot's answer decides; a channel that fails is told in a notice that keeps nothing waiting.
void SellerNoticesTest::robotAnswers() {
    QFETCH(QByteArray, response);
    QFETCH(QString, error);
    RawHttpServer robot;
    robot.responses = {response};
    Notices n(server_);
    n.controls.SetText(QStringLiteral("编辑框_提醒网址"), robot.Url("/hook"));
    const NoticeSent sent =
        n.Channels().Tell({"LoginLost", "淘宝登录", QStringLiteral("登录失效")});
    QCOMPARE(sent.hookError, error);
    QCOMPARE(n.dialogs.notices.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QVERIFY2(n.dialogs.notices[0].contains(error), qPrintable(n.dialogs.notices[0]));
    QVERIFY(n.dialogs.messages.isEmpty());
}

void SellerNoticesTest::sameEventQuietForThirtyMinutes() {
    RawHttpServer robot;
    robot.responses = {RawHttpServer::Response(kRobotOk)};
    Notices n(server_);
    n.controls.SetText(QStringLiteral("编辑框_提醒网址"), robot.Url("/hook"));
    SellerNoticeChannels& c = n.Channels();
    QVERIFY(!c.Tell({"UnmatchedTitle", "标题A", "A"}).repeated);
    n.clock.Advance(29 * 60 * 1000);
    QVERIFY(c.Tell({"UnmatchedTitle", "标题A", "A again"}).repeated);
    QVERIFY(!c.Tell({"UnmatchedTitle", "标题B", "B"}).repeated);
    QVERIFY(!c.Tell({"LowStock", "标题A", "stock of A"}).repeated);
    n.clock.Advance(60 * 1000);
    QVERIFY(!c.Tell({"UnmatchedTitle", "标题A", "A at last"}).repeated);
    QStringList texts;
    for (int i = 0; i < robot.requests.size(); ++i)
        texts.append(PostedText(robot, i).section('\n', 1, 1));
    QCOMPARE(texts, (QStringList{"A", "B", "stock of A", "A at last"}));
}

void SellerNoticesTest::mailToTheSeller() {
    Notices n(server_);
    const QString to = UniqueRecipient(QStringLiteral("seller-notice"));
    n.controls.SetText(QStringLiteral("编辑框_提醒邮箱"), QStringLiteral(" ") + to);
    const NoticeSent sent = n.Channels().Tell(
        {"UnmatchedTitle", "迅雷会员", QStringLiteral("订单123的宝贝标题找不到产品")});
    QVERIFY2(sent.mailSet && sent.mailError.isEmpty(), qPrintable(sent.mailError));
    QVERIFY(!sent.hookSet);
    const QString file = MailFileFor(server_, to);
    QVERIFY(!file.isEmpty());
    const QJsonObject mail = ParseMail(file);
    QCOMPARE(mail.value("subject").toString(),
             QStringLiteral("青鸾自动发货提醒：青鸾数码专营店 订单123的宝贝标题找不到产品"));
    const QString body = mail.value("parts").toArray().at(0).toObject().value("text").toString();
    QVERIFY2(body.startsWith(QStringLiteral("【青鸾自动发货】店铺：青鸾数码专营店\r\n"
                                            "订单123的宝贝标题找不到产品\r\n时间：")),
             qPrintable(body));
}

void SellerNoticesTest::mailThatCannotGo_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("outbox");
    QTest::addColumn<QString>("error");
    QTest::newRow("not an address")
        << "seller.example.com" << true << "提醒邮箱 seller.example.com 不是邮箱地址";
    QTest::newRow("no sending mailbox")
        << "seller@example.com" << false << "发件箱列表是空的，没有发件箱可用";
}

void SellerNoticesTest::mailThatCannotGo() {
    QFETCH(QString, address);
    QFETCH(bool, outbox);
    QFETCH(QString, error);
    Notices n(server_);
    if (!outbox)
        n.outbox.removeRows(0, n.outbox.rowCount());
    n.controls.SetText(QStringLiteral("编辑框_提醒邮箱"), address);
    const NoticeSent sent =
        n.Channels().Tell({"LoginLost", "淘宝登录", QStringLiteral("登录失效")});
    QCOMPARE(sent.mailError, error);
    QVERIFY(!sent.Reached());
    QCOMPARE(n.dialogs.notices.size(), 1);
    QVERIFY(n.dialogs.notices[0].contains(error));
}

// 试发提醒 through both channels, whatever was told before, and a box that says what happened.
void SellerNoticesTest::testButton() {
    Notices n(server_);
    const ControlActions actions = n.channels.Actions();
    const auto button = std::find_if(actions.begin(), actions.end(), [](const ControlAction& a) {
        return a.control == QStringLiteral("按钮_试发提醒");
    });
    QVERIFY(button != actions.end());
    button->run();
    QCOMPARE(n.dialogs.LastMessage(),
             QStringLiteral("提醒邮箱和提醒网址都没有填写，没有可以试发的。"));

    RawHttpServer robot;
    robot.responses = {RawHttpServer::Response(kRobotOk)};
    const QString to = UniqueRecipient(QStringLiteral("notice-test"));
    n.controls.SetText(QStringLiteral("编辑框_提醒邮箱"), to);
    n.controls.SetText(QStringLiteral("编辑框_提醒网址"), robot.Url("/hook"));
    button->run();
    button->run();
    QCOMPARE(n.dialogs.LastMessage(),
             QStringLiteral("试发提醒：\n提醒邮箱：已发出，请到 %1 查收\n提醒网址：机器人已收到")
                 .arg(to));
    QCOMPARE(robot.requests.size(), 2);
    QVERIFY(PostedText(robot, 0).contains(QStringLiteral("试发的提醒")));
    QVERIFY(!MailFileFor(server_, to).isEmpty());
    QVERIFY(n.dialogs.notices.isEmpty());
}

QTEST_GUILESS_MAIN(SellerNoticesTest)
#include "SellerNoticesTest.moc"
