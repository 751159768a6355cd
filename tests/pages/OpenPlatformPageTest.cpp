// The test button of the page "淘宝开放平台" against taobao-sim's gateway: one signed call with
// the settings as typed, and what came back in the seller's words.
#include <QtTest>

#include "engine/OpenPlatformSettings.h"
#include "pages/OpenPlatformPage.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"
#include "taobao/HttpRequest.h"
#include "taobao/TaobaoSim.h"

using namespace fahuo;
using namespace fahuo::test;

class OpenPlatformPageTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void testSaysWhatCameBack_data();
    void testSaysWhatCameBack();

  private:
    TaobaoSim sim_;
};

void OpenPlatformPageTest::initTestCase() {
    QVERIFY2(sim_.Start(), qPrintable(sim_.error()));
}

void OpenPlatformPageTest::testSaysWhatCameBack_data() {
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("gateway");  // "sim": the sim's
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<int>("calls");
    QTest::newRow("all good") << "12345678"
                              << "sim-app-secret"
                              << "sim-session-key"
                              << "sim" << QStringList{"测试成功", "有等待发货的交易"} << 1;
    QTest::newRow("wrong secret") << "12345678"
                                  << "typo"
                                  << "sim-session-key"
                                  << "sim" << QStringList{"测试没有通过", "签名错误"} << 1;
    QTest::newRow("unknown app key") << "87654321"
                                     << "sim-app-secret"
                                     << "sim-session-key"
                                     << "sim" << QStringList{"AppKey 无效"} << 1;
    QTest::newRow("session ended") << "12345678"
                                   << "sim-app-secret"
                                   << "old"
                                   << "sim" << QStringList{"开放平台授权已失效", "重新授权"} << 1;
    QTest::newRow("nothing typed") << "" << " " << "" << "sim"
                                   << QStringList{"请先在“淘宝开放平台”页填写AppKey、AppSecret、"
                                                  "SessionKey"}
                                   << 0;
    QTest::newRow("no gateway there") << "12345678"
                                      << "sim-app-secret"
                                      << "sim-session-key"
                                      << "http://127.0.0.1:9/router/rest"
                                      << QStringList{"连不上淘宝开放平台", "127.0.0.1:9"} << 0;
}

void OpenPlatformPageTest::testSaysWhatCameBack() {
    QFETCH(QString, appKey);
    QFETCH(QString, secret);
    QFETCH(QString, session);
    QFETCH(QString, gateway);
    QFETCH(QStringList, says);
    QFETCH(int, calls);
    sim_.Reset();
    QCOMPARE(sim_.AddTrades({QJsonObject{
                 {"orders", QJsonArray{QJsonObject{{"title", "t"}, {"price", "1.00"}}}}}}),
             QString());
    MapControls controls;
    controls.SetText(top_setting::kAppKey, appKey);
    controls.SetText(top_setting::kAppSecret, secret);
    controls.SetText(top_setting::kSessionKey, session);
    controls.SetText(top_setting::kGateway, gateway == "sim" ? sim_.GatewayUrl() : gateway);
    RecordingDialogs dialogs;
    VirtualClock clock{QDateTime::currentDateTimeUtc()};
    HttpClient http;
    OpenPlatformPage page(controls, dialogs, clock, http);
    const ControlActions actions = page.Actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions[0].control, QStringLiteral("按钮_测试开放平台"));
    actions[0].run();
    QCOMPARE(dialogs.messages.size(), 1);
    for (const QString& words : says)
        QVERIFY2(dialogs.messages[0].contains(words), qPrintable(dialogs.messages[0]));
    QCOMPARE(sim_.TopState()["calls"].toArray().size(), calls);
}

QTEST_GUILESS_MAIN(OpenPlatformPageTest)
#include "OpenPlatformPageTest.moc"
