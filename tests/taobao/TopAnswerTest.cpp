// Reading the open platform's answers: long ids, errors, trades and their sub-orders as orders.
#include <QtTest>

#include "taobao/OrderListReader.h"
#include "taobao/TopError.h"
#include "taobao/TopJson.h"
#include "taobao/TopOrders.h"
#include "taobao/TopTrades.h"

using namespace fahuo;

Q_DECLARE_METATYPE(fahuo::TopFailure)

namespace {

QJsonObject Object(const QByteArray& json) {
    QJsonParseError e;
    const QJsonDocument doc = ParseTopJson(json, &e);
    if (!doc.isObject())
        qWarning("not a JSON object: %s", qPrintable(e.errorString()));
    return doc.object();
}

}  // namespace

class TopAnswerTest : public QObject {
    Q_OBJECT
  private slots:
    void longIntegersKeepEveryDigit_data();
    void longIntegersKeepEveryDigit();
    void errorsAreClassified_data();
    void errorsAreClassified();
    void invalidSessionInTheSellersWords();
    void tradeIdsComeAsTextOrAsNumbers();
    void eachSubOrderBecomesAnOrder();
    void emailFoundAsThePageReaderFindsIt_data();
    void emailFoundAsThePageReaderFindsIt();
    void onlyPaidUnrefundedSubOrdersAreDeliverable_data();
    void onlyPaidUnrefundedSubOrdersAreDeliverable();
};

void TopAnswerTest::longIntegersKeepEveryDigit_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");  // TopJsonText of "v"
    QTest::newRow("19 digits") << QByteArray(R"({"v": 4123456789012345678})")
                               << "4123456789012345678";
    QTest::newRow("beyond 64 bits")
        << QByteArray(R"({"v":98765432109876543210})") << "98765432109876543210";
    QTest::newRow("16 digits, odd")
        << QByteArray(R"({"v":9007199254740993})") << "9007199254740993";
    QTest::newRow("in an array") << QByteArray(R"({"v":[4123456789012345678,1]})")
                                 << "4123456789012345678";
    QTest::newRow("negative") << QByteArray(R"({"v":-4123456789012345678})")
                              << "-4123456789012345678";
    QTest::newRow("short integer stays a number") << QByteArray(R"({"v":123})") << "123";
    QTest::newRow("decimal stays a number") << QByteArray(R"({"v":12.5})") << "12.5";
    QTest::newRow("exponent stays a number")
        << QByteArray(R"({"v":1234567890123456789e2})") << "1.234567890123e+20";
    QTest::newRow("digits in a string untouched")
        << QByteArray(R"({"x":"a \" 12345678901234567890 ", "v":"4123456789012345678"})")
        << "4123456789012345678";
    QTest::newRow("escaped backslash ends the string")
        << QByteArray(R"({"x":"\\", "v":4123456789012345678})") << "4123456789012345678";
    QTest::newRow("true") << QByteArray(R"({"v":true})") << "true";
}

void TopAnswerTest::longIntegersKeepEveryDigit() {
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QJsonValue v = Object(json).value("v");
    if (v.isArray())
        v = v.toArray().first();
    QCOMPARE(TopJsonText(v), expected);
}

void TopAnswerTest::errorsAreClassified_data() {
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<TopFailure>("kind");
    QTest::addColumn<int>("waitSeconds");

    QTest::newRow("call limited") << QByteArray(R"({"code":7,"msg":"App Call Limited","sub_code":
            "accesscontrol.limited-by-app-access-count","sub_msg":
            "This ban will last for 71 more seconds"})")
                                  << TopFailure::CallLimited << 71;
    QTest::newRow("call limited, seconds after another number")
        << QByteArray(R"({"code":7,"sub_msg":"limit 1000 per day, ban will last for 3 seconds"})")
        << TopFailure::CallLimited << 3;
    QTest::newRow("call limited, Chinese")
        << QByteArray(R"({"code":"7","sub_msg":"调用过于频繁，请等待 5 秒后重试"})")
        << TopFailure::CallLimited << 5;
    QTest::newRow("call limited, no time")
        << QByteArray(R"({"code":7,"msg":"App Call Limited"})") << TopFailure::CallLimited << 0;
    QTest::newRow("bad signature")
        << QByteArray(R"({"code":25,"msg":"Invalid signature"})") << TopFailure::BadSignature << 0;
    QTest::newRow("invalid session") << QByteArray(R"({"code":27,"msg":"Invalid session",
            "sub_code":"invalid-sessionkey"})")
                                     << TopFailure::InvalidSession << 0;
    QTest::newRow("missing session")
        << QByteArray(R"({"code":26})") << TopFailure::InvalidSession << 0;
    QTest::newRow("invalid app key") << QByteArray(R"({"code":29})") << TopFailure::BadAppKey << 0;
    QTest::newRow("clock off") << QByteArray(R"({"code":31,"msg":"Invalid timestamp"})")
                               << TopFailure::BadTimestamp << 0;
    QTest::newRow("isp: retry later")
        << QByteArray(R"({"code":15,"msg":"Remote service error","sub_code":
            "isp.top-remote-connection-timeout"})")
        << TopFailure::RetryLater << 0;
    QTest::newRow("isv: the request is wrong")
        << QByteArray(R"({"code":15,"sub_code":"isv.logistics-dummy-service-error:B98"})")
        << TopFailure::RequestRejected << 0;
    QTest::newRow("remote error without sub-code")
        << QByteArray(R"({"code":15})") << TopFailure::RetryLater << 0;
    QTest::newRow("service unavailable")
        << QByteArray(R"({"code":10})") << TopFailure::RetryLater << 0;
    QTest::newRow("missing argument")
        << QByteArray(R"({"code":40,"sub_code":"isv.missing-parameter:fields"})")
        << TopFailure::RequestRejected << 0;
    QTest::newRow("no code") << QByteArray(R"({"msg":"?"})") << TopFailure::RequestRejected << 0;
}

void TopAnswerTest::errorsAreClassified() {
    QFETCH(QByteArray, error);
    QFETCH(TopFailure, kind);
    QFETCH(int, waitSeconds);
    const TopError e = ErrorFromResponse(Object(error));
    QCOMPARE(e.kind, kind);
    QCOMPARE(e.waitSeconds, waitSeconds);
    QVERIFY(!e.ok());
    QVERIFY(!TopErrorText(e).isEmpty());
}

void TopAnswerTest::invalidSessionInTheSellersWords() {
    QCOMPARE(TopErrorText(ErrorFromResponse(Object(R"({"code":27})"))),
             QStringLiteral("开放平台授权已失效"));
    QCOMPARE(TopErrorText(TopError()), QString());
}

void TopAnswerTest::tradeIdsComeAsTextOrAsNumbers() {
    const TopTrade t = TradeFromJson(Object(R"({
        "tid": 4123456789012345678, "status": "WAIT_SELLER_SEND_GOODS", "payment": "30.00",
        "buyer_nick": "t**1", "has_buyer_message": true, "orders": {"order": [
            {"oid": 4123456789012345679, "oid_str": "4123456789012345679", "num": 2},
            {"oid": 9223372036854775999, "num": 1}]}})"));
    QCOMPARE(t.tid, QStringLiteral("4123456789012345678"));
    QVERIFY(t.hasBuyerMessage);
    QCOMPARE(t.orders.size(), 2);
    QCOMPARE(t.orders[0].oid, QStringLiteral("4123456789012345679"));
    QCOMPARE(t.orders[0].num, QStringLiteral("2"));
    QCOMPARE(t.orders[1].oid, QStringLiteral("9223372036854775999"));

    // tid_str wins over a number that lost its digits on the way.
    QCOMPARE(TradeFromJson(Object(R"({"tid": 4.123456789012346e18, "tid_str":
        "4123456789012345678"})"))
                 .tid,
             QStringLiteral("4123456789012345678"));
    QVERIFY(TradeFromJson(Object(R"({"tid_str": "1"})")).orders.isEmpty());
}

void TopAnswerTest::eachSubOrderBecomesAnOrder() {
    TopTrade trade;
    trade.tid = "4123456789012345678";
    trade.status = "WAIT_SELLER_SEND_GOODS";
    trade.buyerNick = "t**1";
    trade.buyerMessage = "buyer_1@qq.com 请尽快发货";
    trade.orders = {{"4123456789012345679", " QQ会员 一个月 ", "12.50", "2", "24.50",
                     "WAIT_SELLER_SEND_GOODS", "NO_REFUND"},
                    {"4123456789012345680", "迅雷白金", "5.00", "1", "5.00",
                     "WAIT_SELLER_SEND_GOODS", "WAIT_SELLER_AGREE"}};
    const QList<TopOrder> orders = OrdersOfTrade(trade);
    QCOMPARE(orders.size(), 2);
    QCOMPARE(orders[0].order,
             (OrderRecord{"QQ会员 一个月", "t**1", "buyer_1@qq.com", "4123456789012345678", "12.50",
                          2, "24.50", "4123456789012345679"}));
    QCOMPARE(orders[1].order,
             (OrderRecord{"迅雷白金", "t**1", "buyer_1@qq.com", "4123456789012345678", "5.00", 1,
                          "5.00", "4123456789012345680"}));
    QVERIFY(orders[0].state.Deliverable());
    QVERIFY(!orders[1].state.Deliverable());
    QCOMPARE(orders[1].state.refundStatus, QStringLiteral("WAIT_SELLER_AGREE"));
}

// The rule of the logistics page: the address at the very start of the note, case ignored.
void TopAnswerTest::emailFoundAsThePageReaderFindsIt_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("email");
    QTest::newRow("address, then words") << "Buyer_1@QQ.com请尽快"
                                         << "Buyer_1@QQ.com";
    QTest::newRow("address on its own line") << "a1@163.com\r\n谢谢"
                                             << "a1@163.com";
    QTest::newRow("every label of the domain") << "a@sina.com.cn谢谢"
                                               << "a@sina.com.cn";
    QTest::newRow("sub-domain") << "x@vip.163.com"
                                << "x@vip.163.com";
    QTest::newRow("full stop after the address") << "x@qq.com.请尽快"
                                                 << "x@qq.com";
    QTest::newRow("dot in the name") << "first.last@qq.com"
                                     << "";
    QTest::newRow("words first") << "请发到 a1@163.com"
                                 << "";
    QTest::newRow("second line") << "谢谢\na1@163.com"
                                 << "";
    QTest::newRow("space first") << " a1@163.com"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TopAnswerTest::emailFoundAsThePageReaderFindsIt() {
    QFETCH(QString, message);
    QFETCH(QString, email);
    TopTrade trade;
    trade.buyerMessage = message;
    trade.orders = {TopSubOrder{}};
    QCOMPARE(OrdersOfTrade(trade).value(0).order.buyerEmail, email);

    // The order list page, read by the page reader, finds the same address in the same note.
    const QString page = QStringLiteral(
                             "<span class=\"ww ww:token\" ww:params=\"nick=n&amp;\"></span>\r\n"
                             "<label>买家留言：</label>\r\n") +
                         QString(16, ' ') + QString(6, '\t') + QStringLiteral("<span >\r\n") +
                         QString(10, '\t') + message.toHtmlEscaped() +
                         QStringLiteral("\r\n</span>\r\n");
    QCOMPARE(ParseOrderList(page).value(0).buyerEmail, email);
}

// Deliverable: may get its goods now. Still owed: delivered before, may still get what the
// journal owes it (shipped is fine, a refund or a closed trade is not).
void TopAnswerTest::onlyPaidUnrefundedSubOrdersAreDeliverable_data() {
    QTest::addColumn<QString>("tradeStatus");
    QTest::addColumn<QString>("orderStatus");
    QTest::addColumn<QString>("refundStatus");
    QTest::addColumn<bool>("deliverable");
    QTest::addColumn<bool>("stillOwed");
    QTest::addColumn<QString>("why");  // a part of WhyNot
    const QString waiting = "WAIT_SELLER_SEND_GOODS";
    const QString shipped = "WAIT_BUYER_CONFIRM_GOODS";
    QTest::newRow("paid") << waiting << waiting << "NO_REFUND" << true << true << "";
    QTest::newRow("refund asked") << waiting << waiting << "WAIT_SELLER_AGREE" << false << false
                                  << "退款状态WAIT_SELLER_AGREE";
    QTest::newRow("refund done") << waiting << "TRADE_CLOSED"
                                 << "SUCCESS" << false << false << "退款";
    QTest::newRow("refund withdrawn") << waiting << waiting << "CLOSED" << false << false << "退款";
    QTest::newRow("refund status missing")
        << waiting << waiting << "" << false << false << "没有给出退款状态";
    QTest::newRow("trade closed") << "TRADE_CLOSED" << waiting << "NO_REFUND" << false << false
                                  << "交易已关闭";
    QTest::newRow("closed by taobao") << "TRADE_CLOSED_BY_TAOBAO"
                                      << "TRADE_CLOSED_BY_TAOBAO"
                                      << "NO_REFUND" << false << false << "交易已关闭";
    QTest::newRow("sub-order closed") << waiting << "TRADE_CLOSED"
                                      << "NO_REFUND" << false << false << "子订单已关闭";
    QTest::newRow("already shipped")
        << shipped << shipped << "NO_REFUND" << false << true << "不是等待发货";
    QTest::newRow("shipped, then a refund asked")
        << shipped << shipped << "WAIT_SELLER_AGREE" << false << false << "退款";
    QTest::newRow("finished") << "TRADE_FINISHED"
                              << "TRADE_FINISHED"
                              << "NO_REFUND" << false << true << "TRADE_FINISHED";
    QTest::newRow("sub-order shipped apart")
        << waiting << shipped << "NO_REFUND" << false << true << "子订单状态";
    QTest::newRow("not paid") << "WAIT_BUYER_PAY"
                              << "WAIT_BUYER_PAY"
                              << "NO_REFUND" << false << false << "WAIT_BUYER_PAY";
    QTest::newRow("status missing")
        << "" << waiting << "NO_REFUND" << false << false << "没有给出交易状态";
}

void TopAnswerTest::onlyPaidUnrefundedSubOrdersAreDeliverable() {
    QFETCH(QString, tradeStatus);
    QFETCH(QString, orderStatus);
    QFETCH(QString, refundStatus);
    QFETCH(bool, deliverable);
    QFETCH(bool, stillOwed);
    QFETCH(QString, why);
    const TopOrderState state{tradeStatus, orderStatus, refundStatus};
    QCOMPARE(state.Deliverable(), deliverable);
    QCOMPARE(state.StillOwed(), stillOwed);
    QCOMPARE(state.WhyNot().isEmpty(), deliverable);
    QVERIFY2(state.WhyNot().contains(why), qPrintable(state.WhyNot()));
}

QTEST_GUILESS_MAIN(TopAnswerTest)
#include "TopAnswerTest.moc"
