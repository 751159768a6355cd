// The open-platform client against taobao-sim's gateway over real HTTP. The test runs in another
// time zone than China's (TZ is set by the build), so the timestamps prove they are GMT+8.
#include <QtTest>

#include "RawHttpServer.h"
#include "TaobaoSim.h"
#include "support/VirtualClock.h"
#include "taobao/HttpRequest.h"
#include "taobao/SharedCookieJar.h"
#include "taobao/TopGateway.h"
#include "taobao/TopMessages.h"
#include "taobao/TopOrders.h"
#include "taobao/TopShipping.h"
#include "taobao/TopTrades.h"

using namespace fahuo;

Q_DECLARE_METATYPE(fahuo::TopSignMethod)
Q_DECLARE_METATYPE(fahuo::TopFailure)

namespace {

// What the sim knows unless told otherwise (its command-line defaults).
const TopCredentials kSimCredentials{"12345678", "sim-app-secret", "sim-session-key"};

QJsonObject Trade(const QString& tid, const QJsonArray& orders, const QString& message = {}) {
    QJsonObject t{{"tid", tid}, {"buyer_nick", "t**1"}, {"orders", orders}};
    if (!message.isEmpty())
        t.insert("buyer_message", message);
    return t;
}

QJsonObject SubOrder(const QString& oid, const QString& title, const QString& price, int num) {
    return {{"oid", oid}, {"title", title}, {"price", price}, {"num", num}};
}

QJsonObject SimTrade(test::TaobaoSim& sim, const QString& tid) {
    for (const QJsonValue& v : sim.Trades()) {
        if (v["tid"].toString() == tid)
            return v.toObject();
    }
    return {};
}

QStringList Tids(const QList<TopTrade>& trades) {
    QStringList tids;
    for (const TopTrade& t : trades)
        tids.append(t.tid);
    return tids;
}

// An address on loopback where nothing listens.
QString ClosedUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/router/rest").arg(port);
}

}  // namespace

class TopGatewayTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();

    void signatureIsChecked_data();
    void signatureIsChecked();
    void listsEveryPage();
    void longIdsStayIntact_data();
    void longIdsStayIntact();
    void fullInfoGivesTheBuyerMessage();
    void dummySend_data();
    void dummySend();
    void invalidSession();
    void callLimitSaysHowLongToWait();
    void timestampWindow_data();
    void timestampWindow();
    void messagesConsumedAndConfirmed();
    void messagesOnlyOnceThePlatformIsPermitted();
    void sellersCookiesStayOffTheGateway();
    void noAnswer_data();
    void noAnswer();
    void answerNotTheExpectedJson_data();
    void answerNotTheExpectedJson();

  private:
    TopGateway Gateway(const QString& url, TopCredentials credentials = kSimCredentials,
                       TopSignMethod method = TopSignMethod::HmacSha256) {
        TopGateway gateway(http_, clock_, url, std::move(credentials), method);
        gateway.SetTimeoutSeconds(10);
        return gateway;
    }
    TopGateway Gateway() { return Gateway(sim_.GatewayUrl()); }

    test::TaobaoSim sim_;
    HttpClient http_;
    test::VirtualClock clock_{QDateTime::currentDateTimeUtc()};
};

void TopGatewayTest::initTestCase() {
    QVERIFY2(sim_.Start(), qPrintable(sim_.error()));
}

void TopGatewayTest::init() {
    sim_.Reset();
    clock_.Advance(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() -
                   clock_.NowUtc().toMSecsSinceEpoch());  // keep up with the sim's clock
}

void TopGatewayTest::signatureIsChecked_data() {
    QTest::addColumn<TopSignMethod>("method");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<TopFailure>("failure");
    for (TopSignMethod m :
         {TopSignMethod::Md5, TopSignMethod::HmacMd5, TopSignMethod::HmacSha256}) {
        const QByteArray name = SignMethodName(m).toLatin1();
        QTest::newRow(name + ", right secret")
            << m << kSimCredentials.appSecret << TopFailure::None;
        QTest::newRow(name + ", wrong secret") << m << "not-the-secret" << TopFailure::BadSignature;
    }
}

void TopGatewayTest::signatureIsChecked() {
    QFETCH(TopSignMethod, method);
    QFETCH(QString, secret);
    QFETCH(TopFailure, failure);
    QCOMPARE(sim_.AddTrades({Trade("4123456789012345678",
                                   {SubOrder("4123456789012345679", "QQ会员", "12.50", 1)})}),
             QString());
    TopCredentials credentials = kSimCredentials;
    credentials.appSecret = secret;
    TopGateway gateway = Gateway(sim_.GatewayUrl(), credentials, method);
    const TopTradesRead read = ListPaidTrades(gateway);
    QCOMPARE(read.error.kind, failure);
    if (failure == TopFailure::BadSignature) {
        QCOMPARE(read.error.code, QStringLiteral("25"));
        QVERIFY(read.trades.isEmpty());
    } else {
        QCOMPARE(Tids(read.trades), QStringList{"4123456789012345678"});
    }
}

// Newest first, 100 a page: 250 paid trades are three pages; shipped and closed trades are not
// listed.
void TopGatewayTest::listsEveryPage() {
    QJsonArray trades;
    QStringList paid;
    for (int i = 0; i < 250; ++i) {
        const QString tid = QString::number(4000000000000100000LL + i);
        paid.prepend(tid);
        const qint64 oid = 4100000000000100000LL + 2 * i;
        trades.append(
            Trade(tid, {SubOrder(QString::number(oid), "商品" + QString::number(i), "1.00", 1),
                        SubOrder(QString::number(oid + 1), "赠品", "0.00", 1)}));
    }
    QJsonObject closed = Trade("4000000000000999998", {SubOrder("1", "t", "1.00", 1)});
    closed.insert("status", "TRADE_CLOSED");
    QJsonObject shipped = Trade("4000000000000999999", {SubOrder("2", "t", "1.00", 1)});
    shipped.insert("status", "WAIT_BUYER_CONFIRM_GOODS");
    trades.insert(100, closed);
    trades.insert(200, shipped);
    QCOMPARE(sim_.AddTrades(trades), QString());

    TopGateway gateway = Gateway();
    const TopTradesRead read = ListPaidTrades(gateway);
    QVERIFY2(read.error.ok(), qPrintable(TopErrorText(read.error)));
    QCOMPARE(read.pages, 3);
    QCOMPARE(Tids(read.trades), paid);
    const TopTrade& oldest = read.trades.last();
    QCOMPARE(oldest.status, QStringLiteral("WAIT_SELLER_SEND_GOODS"));
    QCOMPARE(oldest.buyerNick, QStringLiteral("t**1"));
    QCOMPARE(oldest.payment, QStringLiteral("1.00"));
    QCOMPARE(oldest.orders.size(), 2);
    QCOMPARE(oldest.orders[0], (TopSubOrder{"4100000000000100000", "商品0", "1.00", "1", "1.00",
                                            "WAIT_SELLER_SEND_GOODS", "NO_REFUND"}));
    QCOMPARE(oldest.orders[1].title, QStringLiteral("赠品"));
}

void TopGatewayTest::longIdsStayIntact_data() {
    QTest::addColumn<bool>("strIds");
    QTest::addColumn<QString>("tid");
    QTest::addColumn<QString>("oid");
    QTest::newRow("19 digits, with tid_str") << true << "4123456789012345678"
                                             << "9223372036854775807";
    QTest::newRow("19 digits, numbers only") << false << "4123456789012345678"
                                             << "9223372036854775807";
    QTest::newRow("18 digits, numbers only") << false << "412345678901234567"
                                             << "412345678901234569";
}

void TopGatewayTest::longIdsStayIntact() {
    QFETCH(bool, strIds);
    QFETCH(QString, tid);
    QFETCH(QString, oid);
    QJsonObject trade = Trade(tid, {SubOrder(oid, "QQ会员", "12.50", 2)}, "a@qq.com");
    trade.insert("str_ids", strIds);
    QCOMPARE(sim_.AddTrades({trade}), QString());
    TopGateway gateway = Gateway();

    const TopTradesRead listed = ListPaidTrades(gateway);
    QVERIFY(listed.error.ok());
    QCOMPARE(listed.trades.size(), 1);
    QCOMPARE(listed.trades[0].tid, tid);
    QCOMPARE(listed.trades[0].orders.value(0).oid, oid);

    const TopTradeRead full = ReadTradeFullInfo(gateway, tid);
    QVERIFY(full.error.ok());
    QCOMPARE(full.trade.tid, tid);
    QCOMPARE(full.trade.orders.value(0).oid, oid);
}

void TopGatewayTest::fullInfoGivesTheBuyerMessage() {
    const QString tid = "4123456789012345678";
    QCOMPARE(sim_.AddTrades({Trade(tid,
                                   {SubOrder("4123456789012345679", "QQ会员 一个月", "12.50", 2),
                                    SubOrder("4123456789012345680", "迅雷白金", "5.00", 1)},
                                   "Buyer_1@QQ.com 请尽快发货，谢谢")}),
             QString());
    TopGateway gateway = Gateway();
    const TopTradesRead listed = ListPaidTrades(gateway);
    QCOMPARE(listed.trades.size(), 1);
    QVERIFY(listed.trades[0].hasBuyerMessage);
    QVERIFY(listed.trades[0].buyerMessage.isEmpty());  // the list does not carry it

    const TopTradeRead full = ReadTradeFullInfo(gateway, tid);
    QVERIFY2(full.error.ok(), qPrintable(TopErrorText(full.error)));
    QCOMPARE(full.trade.buyerMessage, QStringLiteral("Buyer_1@QQ.com 请尽快发货，谢谢"));
    const QList<TopOrder> orders = OrdersOfTrade(full.trade);
    QCOMPARE(orders.size(), 2);
    QCOMPARE(orders[0].order, (OrderRecord{"QQ会员 一个月", "t**1", "Buyer_1@QQ.com", tid, "12.50",
                                           2, "25.00", "4123456789012345679"}));
    QCOMPARE(orders[1].order.orderId, QStringLiteral("4123456789012345680"));
    QCOMPARE(orders[1].order.amount, QStringLiteral("5.00"));
    QVERIFY(orders[0].state.Deliverable() && orders[1].state.Deliverable());

    const TopTradeRead missing = ReadTradeFullInfo(gateway, "4123456789012345000");
    QCOMPARE(missing.error.kind, TopFailure::RequestRejected);
}

void TopGatewayTest::dummySend_data() {
    QTest::addColumn<QString>("refuse");  // the trade's dummy_send_error in the sim
    QTest::addColumn<int>("sends");       // dummy sends made
    QTest::addColumn<QString>("tid");     // of the last send
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("alreadyShipped");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<TopFailure>("failure");
    QTest::addColumn<bool>("shipped");  // the sim shipped the trade
    const QString tid = "4123456789012345678";
    QTest::newRow("shipped") << "" << 1 << tid << true << false << "" << TopFailure::None << true;
    QTest::newRow("B04: shipped before")
        << "" << 2 << tid << true << true << "B04" << TopFailure::None << true;
    QTest::newRow("B98: not virtual")
        << "B98" << 1 << tid << false << false << "B98" << TopFailure::RequestRejected << false;
    QTest::newRow("P03: session expired")
        << "P03" << 1 << tid << false << false << "P03" << TopFailure::InvalidSession << false;
    QTest::newRow("B01: no such trade") << "" << 1 << "4123456789012345000" << false << false
                                        << "B01" << TopFailure::RequestRejected << false;
}

void TopGatewayTest::dummySend() {
    QFETCH(QString, refuse);
    QFETCH(int, sends);
    QFETCH(QString, tid);
    QFETCH(bool, confirmed);
    QFETCH(bool, alreadyShipped);
    QFETCH(QString, refusal);
    QFETCH(TopFailure, failure);
    QFETCH(bool, shipped);
    const QString paid = "4123456789012345678";
    QJsonObject trade = Trade(paid, {SubOrder("4123456789012345679", "QQ会员", "12.50", 1),
                                     SubOrder("4123456789012345680", "迅雷", "5.00", 1)});
    if (!refuse.isEmpty())
        trade.insert("dummy_send_error", refuse);
    QCOMPARE(sim_.AddTrades({trade}), QString());
    TopGateway gateway = Gateway();

    TopShipment shipment;
    for (int i = 0; i < sends; ++i)
        shipment = SendDummyShipment(gateway, tid);
    QCOMPARE(shipment.confirmed, confirmed);
    QCOMPARE(shipment.alreadyShipped, alreadyShipped);
    QCOMPARE(shipment.refusal, refusal);
    QCOMPARE(shipment.error.kind, failure);

    const QJsonObject inSim = SimTrade(sim_, paid);
    QCOMPARE(inSim["shipped"].toBool(), shipped);
    QCOMPARE(inSim["dummy_sends"].toInt(), shipped ? 1 : 0);
    // A shipped trade leaves the list of paid trades; a refused one stays.
    QCOMPARE(ListPaidTrades(gateway).trades.size(), shipped ? 0 : 1);
}

void TopGatewayTest::invalidSession() {
    QCOMPARE(sim_.AddTrades({Trade("4123456789012345678", {SubOrder("1", "t", "1.00", 1)})}),
             QString());
    TopCredentials otherSeller = kSimCredentials;
    otherSeller.sessionKey = "someone-elses-session";
    TopGateway wrongKey = Gateway(sim_.GatewayUrl(), otherSeller);
    QCOMPARE(ListPaidTrades(wrongKey).error.kind, TopFailure::InvalidSession);

    sim_.SetTop({{"invalidSession", true}});  // the seller's authorisation ran out
    TopGateway gateway = Gateway();
    const TopTradesRead read = ListPaidTrades(gateway);
    QCOMPARE(read.error.kind, TopFailure::InvalidSession);
    QCOMPARE(read.error.code, QStringLiteral("27"));
    QCOMPARE(TopErrorText(read.error), QStringLiteral("开放平台授权已失效"));
    QCOMPARE(SendDummyShipment(gateway, "4123456789012345678").error.kind,
             TopFailure::InvalidSession);
    QVERIFY(!SimTrade(sim_, "4123456789012345678")["shipped"].toBool());
}

void TopGatewayTest::callLimitSaysHowLongToWait() {
    QCOMPARE(sim_.AddTrades({Trade("4123456789012345678", {SubOrder("1", "t", "1.00", 1)})}),
             QString());
    sim_.SetTop({{"callLimit", QJsonObject{{"calls", 1}, {"seconds", 7}}}});
    TopGateway gateway = Gateway();
    const TopTradesRead limited = ListPaidTrades(gateway);
    QCOMPARE(limited.error.kind, TopFailure::CallLimited);
    QCOMPARE(limited.error.code, QStringLiteral("7"));
    QCOMPARE(limited.error.waitSeconds, 7);
    QCOMPARE(TopErrorText(limited.error), QStringLiteral("开放平台调用次数超限，需等待7秒"));
    QCOMPARE(ListPaidTrades(gateway).trades.size(), 1);  // the limit has passed
}

void TopGatewayTest::timestampWindow_data() {
    QTest::addColumn<int>("offsetSeconds");  // of the program's clock from the sim's
    QTest::addColumn<TopFailure>("failure");
    QTest::newRow("9 minutes behind") << -9 * 60 << TopFailure::None;
    QTest::newRow("9 minutes ahead") << 9 * 60 << TopFailure::None;
    QTest::newRow("11 minutes behind") << -11 * 60 << TopFailure::BadTimestamp;
    QTest::newRow("11 minutes ahead") << 11 * 60 << TopFailure::BadTimestamp;
}

void TopGatewayTest::timestampWindow() {
    QFETCH(int, offsetSeconds);
    QFETCH(TopFailure, failure);
    clock_.Advance(qint64(offsetSeconds) * 1000);
    TopGateway gateway = Gateway();
    const TopError error = PermitUser(gateway);
    QCOMPARE(error.kind, failure);
    if (failure == TopFailure::BadTimestamp)
        QCOMPARE(error.code, QStringLiteral("31"));
}

void TopGatewayTest::messagesConsumedAndConfirmed() {
    TopGateway gateway = Gateway();
    QVERIFY(PermitUser(gateway).ok());
    QVERIFY(sim_.TopState()["permitted"].toBool());
    sim_.SetTop({{"redeliverSeconds", 0}});  // a message not confirmed comes straight back
    const QStringList tids = {"4123456789012345678", "4123456789012345679"};
    QCOMPARE(sim_.AddTrades({Trade(tids[0], {SubOrder("1", "t", "1.00", 1)}),
                             Trade(tids[1], {SubOrder("2", "t", "2.00", 1)})}),
             QString());

    const TopMessagesRead first = ConsumeMessages(gateway, 10);
    QVERIFY2(first.error.ok(), qPrintable(TopErrorText(first.error)));
    QCOMPARE(first.messages.size(), 2);
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        const TopMessage& m = first.messages[i];
        QCOMPARE(m.topic, QString::fromLatin1(kTradeBuyerPayTopic));
        QCOMPARE(m.tid, tids[i]);
        QVERIFY2(m.id.size() >= 17, qPrintable(m.id));  // more digits than a double holds
        ids.append(m.id);
    }
    QCOMPARE(ids[1].toLongLong(), ids[0].toLongLong() + 1);

    // Not confirmed: handed out again. Confirmed: never again.
    QCOMPARE(ConsumeMessages(gateway, 10).messages.size(), 2);
    QVERIFY(ConfirmMessages(gateway, ids).ok());
    QCOMPARE(ConsumeMessages(gateway, 10).messages.size(), 0);
    for (const QJsonValue& m : sim_.TopState()["messages"].toArray())
        QVERIFY(m["confirmed"].toBool());

    // Quantity caps what one consume hands out.
    QCOMPARE(sim_.AddTrades({Trade("4123456789012345680", {SubOrder("3", "t", "1.00", 1)}),
                             Trade("4123456789012345681", {SubOrder("4", "t", "1.00", 1)})}),
             QString());
    QCOMPARE(ConsumeMessages(gateway, 1).messages.size(), 1);
}

void TopGatewayTest::messagesOnlyOnceThePlatformIsPermitted() {
    QCOMPARE(sim_.AddTrades({Trade("4123456789012345678", {SubOrder("1", "t", "1.00", 1)})}),
             QString());
    TopGateway gateway = Gateway();
    QCOMPARE(ConsumeMessages(gateway, 10).messages.size(), 0);
    QVERIFY(PermitUser(gateway).ok());
    QCOMPARE(sim_.AddTrades({Trade("4123456789012345679", {SubOrder("2", "t", "1.00", 1)})}),
             QString());
    const TopMessagesRead read = ConsumeMessages(gateway, 10);
    QCOMPARE(read.messages.size(), 1);
    QCOMPARE(read.messages[0].tid, QStringLiteral("4123456789012345679"));
}

// The gateway lives under taobao.com, where the seller's login cookies are sent too.
void TopGatewayTest::sellersCookiesStayOffTheGateway() {
    QVERIFY(test::TaobaoSim::LogIn(http_, sim_.Hosts()));
    QVERIFY(!http_.cookieJar()->cookiesForUrl(QUrl(sim_.GatewayUrl())).isEmpty());
    TopGateway gateway = Gateway();
    QVERIFY(PermitUser(gateway).ok());
    const QJsonArray calls = sim_.TopState()["calls"].toArray();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0]["method"].toString(), QStringLiteral("taobao.tmc.user.permit"));
    QVERIFY(!calls[0]["cookie"].toBool());
}

void TopGatewayTest::noAnswer_data() {
    QTest::addColumn<bool>("silentServer");
    QTest::newRow("nothing listens") << false;
    QTest::newRow("no answer within the time-out") << true;
}

void TopGatewayTest::noAnswer() {
    QFETCH(bool, silentServer);
    test::RawHttpServer silent;
    TopGateway gateway =
        Gateway(silentServer ? silent.Url(QStringLiteral("/router/rest")) : ClosedUrl());
    gateway.SetTimeoutSeconds(1);
    const TopTradesRead read = ListPaidTrades(gateway);
    QCOMPARE(read.error.kind, TopFailure::NetworkFailure);
    QVERIFY(!read.error.detail.isEmpty());
    QVERIFY(TopErrorText(read.error).contains(read.error.detail));
}

void TopGatewayTest::answerNotTheExpectedJson_data() {
    QTest::addColumn<QByteArray>("response");
    using test::RawHttpServer;
    QTest::newRow("an error page")
        << RawHttpServer::Response("<html>502 Bad Gateway</html>", {}, "502 Bad Gateway");
    QTest::newRow("empty") << RawHttpServer::Response("");
    QTest::newRow("a JSON array") << RawHttpServer::Response("[1,2]");
    QTest::newRow("another method's answer")
        << RawHttpServer::Response(R"({"trade_fullinfo_get_response":{"trade":{}}})");
    QTest::newRow("cut short") << RawHttpServer::Response(R"({"trades_sold_get_response":{"ha)");
}

void TopGatewayTest::answerNotTheExpectedJson() {
    QFETCH(QByteArray, response);
    test::RawHttpServer server;
    server.responses = {response};
    TopGateway gateway = Gateway(server.Url(QStringLiteral("/router/rest")));
    const TopTradesRead read = ListPaidTrades(gateway);
    QCOMPARE(read.error.kind, TopFailure::BadAnswer);
    QVERIFY(!TopErrorText(read.error).isEmpty());
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests[0].Header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded;charset=utf-8"));
}

QTEST_GUILESS_MAIN(TopGatewayTest)
#include "TopGatewayTest.moc"
