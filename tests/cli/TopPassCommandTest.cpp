// fahuo-cli pass --order-source top against taobao-sim's open-platform gateway, a store made by
// demo-shop, the credentials in the folder's confi.ini and the SMTP server of ./test.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include "app/ProfileFile.h"
#include "app/SettingsFile.h"
#include "support/CliRunner.h"
#include "support/SavedMails.h"
#include "taobao/TaobaoSim.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

const QString kCard = QStringLiteral("【自动发货】Office 2021 专业版激活密钥");
const QString kCount = QStringLiteral("QQ号码 秒发 直接计数");

QJsonObject Sub(const QString& oid, const QString& title, const QString& price, int num,
                const QString& refund = QStringLiteral("NO_REFUND")) {
    return {
        {"oid", oid}, {"title", title}, {"price", price}, {"num", num}, {"refund_status", refund}};
}

// A shop of the demo products whose seller authorised the program on the sim's open platform.
class Shop {
  public:
    bool Open(const QMap<QString, QString>& settings = {}) {
        token_ = QUuid::createUuid().toString(QUuid::Id128).left(10);
        if (!sim_.Start()) {
            qWarning("%s", qPrintable(sim_.error()));
            return false;
        }
        const CliResult made = RunCli({"demo-shop", "--data-dir", Data(), "--store",
                                       SourcePath("scripts/demo-shop/store.json"), "--smtp-port",
                                       qEnvironmentVariable("FAHUO_SMTP_PORT")});
        if (made.exitCode != 0) {
            qWarning("demo-shop: %s", made.err.constData());
            return false;
        }
        QMap<QString, QString> values{{"组合框_订单来源", "淘宝开放平台"},
                                      {"编辑框_开放平台AppKey", "12345678"},
                                      {"编辑框_开放平台AppSecret", "sim-app-secret"},
                                      {"编辑框_开放平台SessionKey", "sim-session-key"}};
        values.insert(settings);
        const QString path = QDir(Data()).filePath(kSettingsFileName);
        ProfileFile ini;
        ini.Load(path);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ini.SetValue(kSettingsSection, it.key(), it.value());
        return ini.Save(path);
    }
    QString Email(const QString& who) const { return who + "_" + token_ + "@example.com"; }
    QString Token() const { return token_; }
    QString Data() const { return dir_.filePath("data"); }
    QStringList Pass(const QStringList& more, bool skipWaits = true) const {
        QStringList args{"pass", "--data-dir",    Data(),           "--order-source",
                         "top",  "--top-gateway", sim_.GatewayUrl()};
        if (skipWaits)
            args.append("--skip-waits");
        return args + more;
    }
    QJsonObject Trade(const QString& tid) {
        for (const QJsonValue& t : sim_.Trades()) {
            if (t["tid"].toString() == tid)
                return t.toObject();
        }
        return {};
    }
    QJsonArray Journal() {
        return QJsonDocument::fromJson(RunCli({"journal", "--data-dir", Data()}).out).array();
    }
    TaobaoSim& sim() { return sim_; }

  private:
    QTemporaryDir dir_;
    TaobaoSim sim_;
    QString token_;
};

QList<QByteArray> Lines(const CliResult& r) {
    return r.err.trimmed().split('\n');
}

}  // namespace

class TopPassCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void tradeOfTwoSubOrdersGetsTheirGoodsAndIsShippedOnce();
    void refundingOrClosedTradesAreNeverTouched();
    void unmatchedSubOrderKeepsItsTradeUnshipped();
    void invalidSessionIsReported_data();
    void invalidSessionIsReported();
    void callLimitIsWaitedOut();
    void paidBetweenTwoReadsIsDeliveredWithoutWaitingForTheInterval();
    void argumentFaults_data();
    void argumentFaults();
};

void TopPassCommandTest::initTestCase() {
    if (qEnvironmentVariableIsEmpty("FAHUO_SMTP_PORT"))
        QSKIP("needs the SMTP server of ./test (FAHUO_SMTP_*)");
}

void TopPassCommandTest::tradeOfTwoSubOrdersGetsTheirGoodsAndIsShippedOnce() {
    Shop shop;
    QVERIFY(shop.Open());
    const QString tid = "4123456789012345678";
    QCOMPARE(shop.sim().AddTrades({QJsonObject{
                 {"tid", tid},
                 {"buyer_nick", "t**1"},
                 {"buyer_message", shop.Email("two") + " 谢谢"},
                 {"orders", QJsonArray{Sub("4123456789012345671", kCard, "39.00", 1),
                                       Sub("4123456789012345672", kCount, "1.00", 2)}}}}),
             QString());
    const CliResult r = RunCli(shop.Pass({"--passes", "2"}));
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = Lines(r);
    QVERIFY2(lines.size() >= 2, r.err);
    QVERIFY2(lines[0].startsWith("第1次扫描：") && lines[0].contains("订单2个") &&
                 lines[0].contains("新发货2单") && lines[0].contains("开放平台确认发货1笔交易"),
             lines[0]);
    QVERIFY2(lines.last().startsWith("第2次扫描：") && lines.last().contains("订单0个"), r.err);
    QCOMPARE(shop.Trade(tid)["dummy_sends"].toInt(), 1);

    const QList<SavedMail> mails = SavedMailsTo(shop.Token());
    QCOMPARE(mails.size(), 2);
    const QString both = mails[0].text + mails[1].text;
    QVERIFY2(both.contains("KMW2X-8RT4Q-JD7PF-3HC9B-YQ6VT"), qPrintable(both));
    QVERIFY2(both.contains("283100001----pw001") && both.contains("283100002----pw002"),
             qPrintable(both));

    const QJsonArray rows = shop.Journal();
    QCOMPARE(rows.size(), 2);
    QStringList ids;
    for (const QJsonValue& row : rows) {
        QCOMPARE(row["orderNumber"].toString(), tid);
        QCOMPARE(row["consignment"].toString(), QStringLiteral("confirmed"));
        QCOMPARE(row["mail"].toString(), QStringLiteral("sent"));
        ids.append(row["orderId"].toString());
    }
    QCOMPARE(ids, (QStringList{"4123456789012345671", "4123456789012345672"}));
    QCOMPARE(rows[0]["keys"].toArray(), QJsonArray{"KMW2X-8RT4Q-JD7PF-3HC9B-YQ6VT"});
    QCOMPARE(rows[1]["keys"].toArray(), (QJsonArray{"283100001----pw001", "283100002----pw002"}));
}

// A sub-order with a refund asked for, a closed trade: no keys, no mail, no shipment. A trade
// with one of them is not shipped either, though its other sub-order gets its goods.
void TopPassCommandTest::refundingOrClosedTradesAreNeverTouched() {
    Shop shop;
    QVERIFY(shop.Open());
    QCOMPARE(
        shop.sim().AddTrades(
            {QJsonObject{{"tid", "4000000000000000001"},
                         {"buyer_message", shop.Email("refund")},
                         {"orders", QJsonArray{Sub("1", kCard, "39.00", 1, "WAIT_SELLER_AGREE")}}},
             QJsonObject{{"tid", "4000000000000000002"},
                         {"buyer_message", shop.Email("closed")},
                         {"orders", QJsonArray{Sub("2", kCard, "39.00", 1)}}},
             QJsonObject{{"tid", "4000000000000000003"},
                         {"buyer_message", shop.Email("half")},
                         {"orders", QJsonArray{Sub("3", kCount, "1.00", 1),
                                               Sub("4", kCard, "39.00", 1, "SUCCESS")}}}}),
        QString());
    shop.sim().SetTop({{"tradeStatus", QJsonObject{{"4000000000000000002", "TRADE_CLOSED"}}}});
    const CliResult r = RunCli(shop.Pass({"--passes", "2"}));
    QCOMPARE(r.exitCode, 0);
    const QByteArray first = Lines(r)[0];
    QVERIFY2(first.contains("订单1个") && first.contains("新发货1单") &&
                 first.contains("退款中或已关闭的子订单2个") &&
                 first.contains("1笔交易没有确认发货") && first.contains("退款状态SUCCESS"),
             first);
    for (const QJsonValue& t : shop.sim().Trades())
        QCOMPARE(t["dummy_sends"].toInt(), 0);
    const QList<SavedMail> mails = SavedMailsTo(shop.Token());
    QCOMPARE(mails.size(), 1);
    QVERIFY(mails[0].to.startsWith("half_"));
    const QJsonArray rows = shop.Journal();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]["orderId"].toString(), QStringLiteral("3"));
    QCOMPARE(rows[0]["consignment"].toString(), QString());
    // No Office key was taken.
    const CliResult again = RunCli(shop.Pass({}));
    QVERIFY2(Lines(again)[0].contains("仍在列表里1单"), again.err);
    QCOMPARE(SavedMailsTo(shop.Token()).size(), 1);
}

void TopPassCommandTest::unmatchedSubOrderKeepsItsTradeUnshipped() {
    Shop shop;
    QVERIFY(shop.Open());
    const QString tid = "4000000000000000007";
    QCOMPARE(shop.sim().AddTrades(
                 {QJsonObject{{"tid", tid},
                              {"buyer_message", shop.Email("case")},
                              {"orders", QJsonArray{Sub("7", kCount, "1.00", 1),
                                                    Sub("8", "手机壳 iPhone 15", "19.90", 1)}}}}),
             QString());
    const CliResult r = RunCli(shop.Pass({"--passes", "2"}));
    QCOMPARE(r.exitCode, 0);
    for (const QByteArray& line : Lines(r))
        QVERIFY2(line.contains("1笔交易没有确认发货：交易4000000000000000007（子订单“手机壳 iPhone "
                               "15”没有对应的产品）"),
                 line);
    QCOMPARE(shop.Trade(tid)["dummy_sends"].toInt(), 0);
    QCOMPARE(SavedMailsTo(shop.Token()).size(), 1);  // the matched sub-order's goods, once
}

void TopPassCommandTest::invalidSessionIsReported_data() {
    QTest::addColumn<bool>("byTheSim");  // else a wrong key in confi.ini
    QTest::newRow("authorisation ended") << true;
    QTest::newRow("wrong session key") << false;
}

void TopPassCommandTest::invalidSessionIsReported() {
    QFETCH(bool, byTheSim);
    Shop shop;
    QMap<QString, QString> settings;
    if (!byTheSim)
        settings.insert("编辑框_开放平台SessionKey", "an-old-session-key");
    QVERIFY(shop.Open(settings));
    if (byTheSim)
        shop.sim().SetTop({{"invalidSession", true}});
    const CliResult r = RunCli(shop.Pass({}));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(Lines(r)[0].contains("授权"), r.err);
    QVERIFY2(Lines(r)[0].contains("开放平台授权已失效"), r.err);
}

void TopPassCommandTest::callLimitIsWaitedOut() {
    Shop shop;
    QVERIFY(shop.Open());
    QCOMPARE(
        shop.sim().AddTrades({QJsonObject{{"buyer_message", shop.Email("limit")},
                                          {"orders", QJsonArray{Sub("9", kCount, "1.00", 1)}}}}),
        QString());
    shop.sim().SetTop({{"callLimit", QJsonObject{{"calls", 1}, {"seconds", 3}}}});
    const CliResult r = RunCli(shop.Pass({}));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(Lines(r)[0].contains("开放平台调用次数超限，按要求等了3秒再调用") &&
                 Lines(r)[0].contains("新发货1单"),
             r.err);
    QCOMPARE(SavedMailsTo(shop.Token()).size(), 1);
}

// With a minute between two reads of the list, a trade paid after the first is mailed seconds
// later, by the message service, and its message confirmed.
void TopPassCommandTest::paidBetweenTwoReadsIsDeliveredWithoutWaitingForTheInterval() {
    Shop shop;
    QVERIFY(shop.Open({{"编辑框_发后延迟", "60000"}}));
    QProcess cli;
    cli.start(BinDir() + "/fahuo-cli", shop.Pass({"--passes", "2"}, false));
    QVERIFY(cli.waitForStarted());
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += cli.readAllStandardError()).contains("第1次扫描："), 20000);
    QElapsedTimer paid;
    paid.start();
    QCOMPARE(
        shop.sim().AddTrades({QJsonObject{{"tid", "4000000000000000042"},
                                          {"buyer_message", shop.Email("soon")},
                                          {"orders", QJsonArray{Sub("42", kCount, "1.00", 1)}}}}),
        QString());
    QTRY_VERIFY_WITH_TIMEOUT(SavedMailsTo(shop.Token()).size() == 1, 20000);
    const qint64 mailedAfter = paid.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT((err += cli.readAllStandardError()).contains("付款消息："), 10000);
    cli.kill();
    cli.waitForFinished();
    QVERIFY2(mailedAfter < 20000, qPrintable(QString::number(mailedAfter)));
    QVERIFY2(!err.contains("第2次扫描："), err);
    QVERIFY2(err.contains("付款消息：订单1个") && err.contains("开放平台确认发货1笔交易"), err);
    QCOMPARE(shop.Trade("4000000000000000042")["dummy_sends"].toInt(), 1);
    bool confirmed = false;
    for (const QJsonValue& m : shop.sim().TopState()["messages"].toArray())
        confirmed = m["confirmed"].toBool();
    QVERIFY(confirmed);
}

void TopPassCommandTest::argumentFaults_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown source")
        << QStringList{"pass", "--data-dir", "/nowhere", "--order-source", "api"}
        << "--order-source";
    QTest::newRow("gateway without the open platform")
        << QStringList{"pass", "--cookies", "x", "--top-gateway", "http://127.0.0.1:1/router/rest"}
        << "--top-gateway";
    QTest::newRow("open platform needs no cookies, but a store")
        << QStringList{"pass", "--data-dir", "/nowhere", "--order-source", "top"} << "没有数据库";
}

void TopPassCommandTest::argumentFaults() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const CliResult r = RunCli(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(says), r.err);
}

QTEST_GUILESS_MAIN(TopPassCommandTest)
#include "TopPassCommandTest.moc"
