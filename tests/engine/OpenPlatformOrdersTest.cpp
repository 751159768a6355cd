// The open platform as the engine's order source, against taobao-sim's gateway over real HTTP:
// the settings read at each call, sub-orders as orders or withheld, the buyer message read once
// per trade, whole trades shipped (B04 counting as shipped), the message service, the check of
// a sub-order off the list, and call limits waited out on the clock.
#include <QtTest>

#include "engine/OpenPlatformOrders.h"
#include "engine/OpenPlatformSettings.h"
#include "support/MapControls.h"
#include "support/VirtualClock.h"
#include "taobao/HttpRequest.h"
#include "taobao/TaobaoSim.h"

using namespace fahuo;
using namespace fahuo::test;

Q_DECLARE_METATYPE(fahuo::SubOrderCheck::Standing)

namespace {

QJsonObject Trade(const QString& tid, const QJsonArray& orders, const QString& message = {}) {
    QJsonObject t{{"tid", tid}, {"buyer_nick", "t**1"}, {"orders", orders}};
    if (!message.isEmpty())
        t.insert("buyer_message", message);
    return t;
}

QJsonObject Sub(const QString& oid, const QString& title, const QJsonObject& more = {}) {
    QJsonObject o{{"oid", oid}, {"title", title}, {"price", "12.50"}, {"num", 2}};
    for (auto it = more.begin(); it != more.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

int CallsOf(TaobaoSim& sim, const QString& method) {
    int n = 0;
    for (const QJsonValue& c : sim.TopState()["calls"].toArray())
        n += c["method"].toString() == method ? 1 : 0;
    return n;
}

QStringList Ids(const QList<OrderRecord>& orders) {
    QStringList ids;
    for (const OrderRecord& o : orders)
        ids.append(o.orderId);
    return ids;
}

}  // namespace

class OpenPlatformOrdersTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();

    void listGivesDeliverableSubOrdersAndWithholdsTheRest();
    void buyerMessageIsReadOncePerTrade();
    void settingsAreReadAtEachCall();
    void shipsTheWholeTrade_data();
    void shipsTheWholeTrade();
    void invalidSessionIsAuthorisationLost();
    void callLimitIsWaitedOutOnTheClock();
    void messageServiceAnnouncesPaidTrades();
    void checkOfASubOrderOffTheList_data();
    void checkOfASubOrderOffTheList();

  private:
    TaobaoSim sim_;
    MapControls controls_;
    VirtualClock clock_{QDateTime::currentDateTimeUtc()};
    HttpClient http_;
    std::unique_ptr<peers::OpenPlatformOrders> source_;
};

void OpenPlatformOrdersTest::initTestCase() {
    QVERIFY2(sim_.Start(), qPrintable(sim_.error()));
}

void OpenPlatformOrdersTest::init() {
    sim_.Reset();
    controls_.SetText(top_setting::kAppKey, QStringLiteral(" 12345678 "));
    controls_.SetText(top_setting::kAppSecret, QStringLiteral("sim-app-secret"));
    controls_.SetText(top_setting::kSessionKey, QStringLiteral("sim-session-key\r\n"));
    controls_.SetText(top_setting::kGateway, sim_.GatewayUrl());
    clock_.delays.clear();
    source_ = std::make_unique<peers::OpenPlatformOrders>(http_, clock_, controls_);
}

void OpenPlatformOrdersTest::listGivesDeliverableSubOrdersAndWithholdsTheRest() {
    QCOMPARE(
        sim_.AddTrades({Trade("4000000000000000001",
                              {Sub("4100000000000000011", "QQ会员 一个月"),
                               Sub("4100000000000000012", "迅雷白金",
                                   {{"refund_status", "WAIT_SELLER_AGREE"}}),
                               Sub("4100000000000000013", "Office", {{"status", "TRADE_CLOSED"}})},
                              "buyer@qq.com 谢谢"),
                        Trade("4000000000000000002", {Sub("4100000000000000021", "QQ会员 一个月")}),
                        Trade("4000000000000000003", {Sub("4100000000000000031", "已关闭")})}),
        QString());
    sim_.SetTop({{"tradeStatus", QJsonObject{{"4000000000000000003", "TRADE_CLOSED"}}}});
    const OrderListRead read = source_->ReadOrderList();
    QCOMPARE(read.state, OrderPageState::Orders);
    QVERIFY(read.error.isEmpty());
    // Newest first, the closed trade not listed at all.
    QCOMPARE(Ids(read.orders), (QStringList{"4100000000000000021", "4100000000000000011"}));
    const OrderRecord& o = read.orders[1];
    QCOMPARE(o.orderNumber, QStringLiteral("4000000000000000001"));
    QCOMPARE(o.itemTitle, QStringLiteral("QQ会员 一个月"));
    QCOMPARE(o.unitPrice, QStringLiteral("12.50"));
    QCOMPARE(o.quantity, 2);
    QCOMPARE(o.amount, QStringLiteral("25.00"));
    QCOMPARE(o.buyerNick, QStringLiteral("t**1"));
    QCOMPARE(o.buyerEmail, QStringLiteral("buyer@qq.com"));
    QCOMPARE(read.orders[0].buyerEmail, QString());
    QCOMPARE(read.withheld.size(), 2);
    QCOMPARE(read.withheld[0].order.orderId, QStringLiteral("4100000000000000012"));
    QVERIFY(read.withheld[0].why.contains(QStringLiteral("WAIT_SELLER_AGREE")));
    QVERIFY(read.withheld[1].why.contains(QStringLiteral("子订单已关闭")));
    QVERIFY(read.withheld[0].forGood && read.withheld[1].forGood);
    // The seller was opted in to the message service on the way.
    QVERIFY(sim_.TopState()["permitted"].toBool());

    sim_.Reset();
    QCOMPARE(source_->ReadOrderList().state, OrderPageState::NoOrders);
}

// The buyer message costs one call per trade that has one, once: later reads take it from
// memory, and a trade the message service announced is not read again by the list.
void OpenPlatformOrdersTest::buyerMessageIsReadOncePerTrade() {
    QCOMPARE(sim_.AddTrades({Trade("4000000000000000001", {Sub("1", "a")}, "a@qq.com"),
                             Trade("4000000000000000002", {Sub("2", "b")})}),
             QString());
    for (int pass = 0; pass < 3; ++pass)
        QCOMPARE(source_->ReadOrderList().orders.size(), 2);
    QCOMPARE(CallsOf(sim_, "taobao.trade.fullinfo.get"), 1);
    QCOMPARE(CallsOf(sim_, "taobao.trades.sold.get"), 3);

    QCOMPARE(sim_.AddTrades({Trade("4000000000000000003", {Sub("3", "c")}, "c@qq.com")}),
             QString());
    const OrderListRead paid = source_->ReadNewlyPaid();
    QCOMPARE(Ids(paid.orders), QStringList{"3"});
    QCOMPARE(paid.orders[0].buyerEmail, QStringLiteral("c@qq.com"));
    const OrderListRead read = source_->ReadOrderList();
    QCOMPARE(read.orders.size(), 3);
    QCOMPARE(read.orders[0].buyerEmail, QStringLiteral("c@qq.com"));
    QCOMPARE(CallsOf(sim_, "taobao.trade.fullinfo.get"), 2);
}

void OpenPlatformOrdersTest::settingsAreReadAtEachCall() {
    QCOMPARE(sim_.AddTrades({Trade("4000000000000000001", {Sub("1", "a")})}), QString());
    controls_.SetText(top_setting::kSessionKey, QString());
    OrderListRead read = source_->ReadOrderList();
    QCOMPARE(read.state, OrderPageState::ReadFailed);
    QCOMPARE(read.error, QStringLiteral("请先在“淘宝开放平台”页填写SessionKey"));
    QVERIFY(sim_.TopState()["calls"].toArray().isEmpty());

    controls_.SetText(top_setting::kSessionKey, QStringLiteral("sim-session-key"));
    controls_.SetText(top_setting::kAppSecret, QStringLiteral("not-the-secret"));
    read = source_->ReadOrderList();
    QCOMPARE(read.state, OrderPageState::ReadFailed);
    QVERIFY2(read.error.contains(QStringLiteral("签名错误")), qPrintable(read.error));

    controls_.SetText(top_setting::kAppSecret, QStringLiteral("sim-app-secret"));
    QCOMPARE(source_->ReadOrderList().orders.size(), 1);
}

void OpenPlatformOrdersTest::shipsTheWholeTrade_data() {
    QTest::addColumn<QString>("refusal");  // the sim's dummy-send error for the trade
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<QString>("says");
    QTest::newRow("shipped") << "" << true << "开放平台确认发货成功";
    QTest::newRow("already shipped (B04)") << "B04" << true << "B04";
    QTest::newRow("not a virtual item (B98)") << "B98" << false << "B98";
    QTest::newRow("session expired (P03)") << "P03" << false << "授权已失效";
}

void OpenPlatformOrdersTest::shipsTheWholeTrade() {
    QFETCH(QString, refusal);
    QFETCH(bool, shipped);
    QFETCH(QString, says);
    QJsonObject trade = Trade("4000000000000000001", {Sub("1", "a"), Sub("2", "b")});
    if (!refusal.isEmpty())
        trade.insert("dummy_send_error", refusal);
    QCOMPARE(sim_.AddTrades({trade}), QString());
    const OrderListRead read = source_->ReadOrderList();
    QCOMPARE(read.orders.size(), 2);
    const ConsignmentReply reply = source_->ConfirmShipment(read.orders[1]);
    QCOMPARE(reply.shipped, shipped);
    QVERIFY(reply.answered);
    QVERIFY2(reply.text.contains(says), qPrintable(reply.text));
    QCOMPARE(sim_.Trades().at(0)["dummy_sends"].toInt(), refusal.isEmpty() ? 1 : 0);
    QCOMPARE(CallsOf(sim_, "taobao.logistics.dummy.send"), 1);
    if (refusal.isEmpty()) {
        // Shipped, it leaves the list; asked again it counts as shipped (B04).
        QCOMPARE(source_->ReadOrderList().state, OrderPageState::NoOrders);
        const ConsignmentReply again = source_->ConfirmShipment(read.orders[0]);
        QVERIFY(again.shipped);
        QCOMPARE(sim_.Trades().at(0)["dummy_sends"].toInt(), 1);
    }
}

// The list, a payment's trade, a shipment and a check all meet the ended authorisation (the
// message service itself answers the application, not the seller).
void OpenPlatformOrdersTest::invalidSessionIsAuthorisationLost() {
    QCOMPARE(source_->ReadOrderList().state, OrderPageState::NoOrders);  // opts the seller in
    QCOMPARE(sim_.AddTrades({Trade("4000000000000000001", {Sub("1", "a")})}), QString());
    sim_.SetTop({{"invalidSession", true}});
    const OrderListRead read = source_->ReadOrderList();
    QCOMPARE(read.state, OrderPageState::AuthorisationLost);
    QCOMPARE(read.error, QStringLiteral("开放平台授权已失效"));
    QCOMPARE(source_->ReadNewlyPaid().state, OrderPageState::AuthorisationLost);
    QVERIFY(source_->ConfirmShipment(OrderRecord{}).text.contains(QStringLiteral("授权已失效")));
    QCOMPARE(source_->Check(OrderRecord{}).standing, SubOrderCheck::Standing::Unknown);
}

// The gateway asks to wait 7 s: the wait goes through the clock, the call is made again and
// the read's notes say so. A ban longer than ten minutes is not waited out inside a pass.
void OpenPlatformOrdersTest::callLimitIsWaitedOutOnTheClock() {
    QCOMPARE(sim_.AddTrades({Trade("4000000000000000001", {Sub("1", "a")})}), QString());
    source_->ReadOrderList();  // opted in; the limit then meets the list itself
    clock_.delays.clear();
    sim_.SetTop({{"callLimit", QJsonObject{{"calls", 2}, {"seconds", 7}}}});
    const OrderListRead read = source_->ReadOrderList();
    QCOMPARE(read.orders.size(), 1);
    QCOMPARE(clock_.delays, (QList<int>{7000, 7000}));
    QCOMPARE(read.notes.size(), 2);
    QVERIFY2(read.notes[0].contains(QStringLiteral("调用次数超限")) &&
                 read.notes[0].contains(QStringLiteral("7秒")),
             qPrintable(read.notes[0]));
    QVERIFY(source_->ReadOrderList().notes.isEmpty());

    clock_.delays.clear();
    sim_.SetTop({{"callLimit", QJsonObject{{"calls", 1}, {"seconds", 3600}}}});
    const OrderListRead banned = source_->ReadOrderList();
    QCOMPARE(banned.state, OrderPageState::ReadFailed);
    QVERIFY(clock_.delays.isEmpty());
    QVERIFY2(banned.error.contains(QStringLiteral("3600秒")), qPrintable(banned.error));
}

// A payment is announced once permitted; its trade comes with its sub-orders and buyer message;
// the message is confirmed only when the engine hands the trade back, else it comes again.
void OpenPlatformOrdersTest::messageServiceAnnouncesPaidTrades() {
    // Before a read of the list has opted the seller in, nothing is asked.
    QCOMPARE(source_->ReadNewlyPaid().state, OrderPageState::NoOrders);
    QVERIFY(sim_.TopState()["calls"].toArray().isEmpty());
    QCOMPARE(source_->ReadOrderList().state, OrderPageState::NoOrders);
    QVERIFY(sim_.TopState()["permitted"].toBool());
    sim_.SetTop({{"redeliverSeconds", 0}});
    QCOMPARE(sim_.AddTrades(
                 {Trade("4000000000000000001",
                        {Sub("1", "a"), Sub("2", "b", {{"refund_status", "SUCCESS"}})}, "x@qq.com"),
                  Trade("4000000000000000002", {Sub("3", "c")})}),
             QString());
    OrderListRead paid = source_->ReadNewlyPaid();
    QCOMPARE(paid.state, OrderPageState::Orders);
    QCOMPARE(Ids(paid.orders), (QStringList{"1", "3"}));
    QCOMPARE(paid.orders[0].buyerEmail, QStringLiteral("x@qq.com"));
    QCOMPARE(paid.withheld.size(), 1);
    source_->NewlyPaidHandled({"4000000000000000001"});
    // The one not handed back comes again; the other does not.
    paid = source_->ReadNewlyPaid();
    QCOMPARE(Ids(paid.orders), QStringList{"3"});
    source_->NewlyPaidHandled({"4000000000000000002"});
    QCOMPARE(source_->ReadNewlyPaid().state, OrderPageState::NoOrders);
    for (const QJsonValue& m : sim_.TopState()["messages"].toArray())
        QVERIFY(m["confirmed"].toBool());
}

void OpenPlatformOrdersTest::checkOfASubOrderOffTheList_data() {
    QTest::addColumn<QJsonObject>("change");  // the sim's switches after the trade shipped
    QTest::addColumn<QString>("oid");
    QTest::addColumn<SubOrderCheck::Standing>("standing");
    QTest::addColumn<QString>("why");
    using S = SubOrderCheck::Standing;
    QTest::newRow("shipped, still owed") << QJsonObject{} << "1" << S::Deliverable << "";
    QTest::newRow("refund asked after shipping")
        << QJsonObject{{"refunds", QJsonObject{{"1", "WAIT_SELLER_AGREE"}}}} << "1" << S::Stopped
        << "WAIT_SELLER_AGREE";
    QTest::newRow("trade closed") << QJsonObject{{"tradeStatus", QJsonObject{{"4000000000000000001",
                                                                              "TRADE_CLOSED"}}}}
                                  << "1" << S::Stopped << "交易已关闭";
    QTest::newRow("no such sub-order") << QJsonObject{} << "9" << S::Stopped << "子订单";
    QTest::newRow("session lost") << QJsonObject{{"invalidSession", true}} << "1" << S::Unknown
                                  << "授权已失效";
}

void OpenPlatformOrdersTest::checkOfASubOrderOffTheList() {
    QFETCH(QJsonObject, change);
    QFETCH(QString, oid);
    QFETCH(SubOrderCheck::Standing, standing);
    QFETCH(QString, why);
    QCOMPARE(sim_.AddTrades({Trade("4000000000000000001", {Sub("1", "a")})}), QString());
    const OrderListRead read = source_->ReadOrderList();
    QVERIFY(source_->ConfirmShipment(read.orders[0]).shipped);
    sim_.SetTop(change);
    OrderRecord order = read.orders[0];
    order.orderId = oid;
    const SubOrderCheck check = source_->Check(order);
    QCOMPARE(check.standing, standing);
    QVERIFY2(check.why.contains(why), qPrintable(check.why));
    order.orderNumber = QStringLiteral("4999999999999999999");
    if (!change.contains("invalidSession"))
        QCOMPARE(source_->Check(order).standing, SubOrderCheck::Standing::Stopped);
}

QTEST_GUILESS_MAIN(OpenPlatformOrdersTest)
#include "OpenPlatformOrdersTest.moc"
