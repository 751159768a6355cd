// The readers, the consignment and the "获取" buttons against taobao-sim over real HTTP.
#include <QtTest>

#include "RawHttpServer.h"
#include "TaobaoSim.h"
#include "platform/ControlAction.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"
#include "taobao/HttpRequest.h"
#include "taobao/SharedCookieJar.h"
#include "taobao/TaobaoModule.h"

using namespace fahuo;

// What stands at the other end of an order list read.
enum class Shop { ThreeOrders, NothingWaiting, LoggedOut, ClosedPort, SilentServer, OtherPage };

Q_DECLARE_METATYPE(Shop)
Q_DECLARE_METATYPE(fahuo::OrderPageState)

namespace {

const QString kNotLoggedIn = QStringLiteral("在监控淘宝窗口先登录一下，获取才成功");

QJsonObject SimOrder(const QString& title, const QString& nick, const QString& email,
                     const QString& number, const QString& price, int quantity, const QString& id) {
    QJsonObject o{{"itemTitle", title}, {"buyerNick", nick},    {"orderNumber", number},
                  {"unitPrice", price}, {"quantity", quantity}, {"orderId", id}};
    if (!email.isEmpty())
        o.insert("buyerEmail", email);
    return o;
}

QJsonArray ThreeOrders() {
    return {SimOrder(" 迅雷 白金会员 一个月 ", "青鸾买家", "buyer1@qq.com", "2014 1114 0001",
                     "12.50", 3, "5001"),
            SimOrder("QQ会员", "tb_two", "", "20141114000200", "8", 1, "5002"),
            SimOrder("网易云音乐黑胶", "第三位", "third_3@163.com", "20141114000300", "30.99", 2,
                     "5003")};
}

QJsonObject WithMessage(QJsonObject order, const QString& message) {
    order.insert("buyerMessage", message);
    return order;
}

// An address on loopback where nothing listens.
QString ClosedBase() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void Run(const ControlActions& actions, const QString& control, ControlAction::Event event) {
    for (const ControlAction& a : actions) {
        if (a.control == control && a.event == event) {
            a.run();
            return;
        }
    }
    QFAIL(qPrintable("no action for " + control));
}

}  // namespace

class TaobaoSimTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutLoginNothingIsRead();
    void formLoginPutsTheHttpOnlyCookieInTheJar();
    void loginRootSendsALoggedInBrowserOn();
    void ordersAreRead();
    void allShippedGivesNoOrders();
    void confirmShipmentShipsExactlyThatOrder();
    void confirmShipmentOfAWrongPairChangesNothing();
    void confirmShipmentWithoutLoginChangesNothing();
    void orderValuesGoUnencoded();
    void fetchButtonsFillTheirComboBox_data();
    void fetchButtonsFillTheirComboBox();
    void fetchWithNothingOnSale();
    void fetchWithoutLogin();
    void choosingAnItemShowsItsIdAndPrice_data();
    void choosingAnItemShowsItsIdAndPrice();
    void copyButtonPutsTheTitleOnTheClipboard();
    void buyerTextCannotSteerTheReader_data();
    void buyerTextCannotSteerTheReader();
    void titlesWithQuotesAndAmpersandsMatch();
    void refusedConsignmentKeepsTheOrderListed();
    void consignmentReplySaysWhatCameBack();
    void readSaysWhatHappened_data();
    void readSaysWhatHappened();
    void sellersCookiePathReadsAndShips();
    void redirectElsewhereTakesNothingOfTheSeller();
    void waitNoticeFramesEachRequest();

  private:
    std::unique_ptr<TaobaoModule> LoggedInModule();

    test::TaobaoSim sim_;
    test::MapControls controls_;
    test::RecordingDialogs dialogs_;
    test::VirtualClock clock_;
};

void TaobaoSimTest::initTestCase() {
    QVERIFY2(sim_.Start(), qPrintable(sim_.error()));
}

void TaobaoSimTest::init() {
    sim_.Reset();
    controls_ = test::MapControls();
    dialogs_ = test::RecordingDialogs();
}

void TaobaoSimTest::cleanup() {
    sim_.LogOutEveryone();
}

std::unique_ptr<TaobaoModule> TaobaoSimTest::LoggedInModule() {
    auto module = std::make_unique<TaobaoModule>(controls_, dialogs_, clock_, sim_.Hosts());
    module->Http().SetDefaultTimeoutMs(10000);
    if (!test::TaobaoSim::LogIn(module->Http(), module->hosts()))
        qWarning("login to the sim failed");
    return module;
}

void TaobaoSimTest::withoutLoginNothingIsRead() {
    sim_.AddOrders(ThreeOrders());
    TaobaoModule module(controls_, dialogs_, clock_, sim_.Hosts());
    QVERIFY(!test::TaobaoSim::LogIn(module.Http(), module.hosts(), "demo", "wrong"));
    QCOMPARE(module.ReadOrderList().size(), 0);
}

void TaobaoSimTest::formLoginPutsTheHttpOnlyCookieInTheJar() {
    auto module = LoggedInModule();
    bool httpOnlyLogin = false;
    for (const QNetworkCookie& c : module->Http().cookieJar()->AllCookies())
        httpOnlyLogin = httpOnlyLogin || (c.name() == "cookie2" && c.isHttpOnly());
    QVERIFY(httpOnlyLogin);
    // The test shop is plain http, so the login host's cookies are named explicitly.
    QVERIFY(module->SessionCookieText().contains("cookie2="));
}

// As on Taobao, the login host's root page leads a browser still logged in to its own page.
void TaobaoSimTest::loginRootSendsALoggedInBrowserOn() {
    TaobaoModule module(controls_, dialogs_, clock_, sim_.Hosts());
    HttpRequestArgs root;
    root.url = module.hosts().LoginRootUrl();
    root.timeoutSeconds = 10;
    const QByteArray before = module.Http().Request(root);
    QVERIFY(before.contains("TPL_username"));
    QVERIFY(!before.contains("我的淘宝"));
    QVERIFY(test::TaobaoSim::LogIn(module.Http(), module.hosts()));
    QVERIFY(module.Http().Request(root).contains("我的淘宝"));
}

void TaobaoSimTest::ordersAreRead() {
    sim_.AddOrders(ThreeOrders());
    auto module = LoggedInModule();
    const OrderList orders = module->ReadOrderList();
    QCOMPARE(orders.size(), 3);
    QCOMPARE(orders[0], (OrderRecord{"迅雷 白金会员 一个月", "青鸾买家", "buyer1@qq.com",
                                     "201411140001", "12.50", 3, "36", "5001"}));
    QCOMPARE(orders[1],
             (OrderRecord{"QQ会员", "tb_two", "", "20141114000200", "8", 1, "8", "5002"}));
    QCOMPARE(orders[2], (OrderRecord{"网易云音乐黑胶", "第三位", "third_3@163.com",
                                     "20141114000300", "30.99", 2, "60", "5003"}));
}

void TaobaoSimTest::allShippedGivesNoOrders() {
    QJsonObject shipped = SimOrder("t", "n", "a@b.cn", "1", "1", 1, "9");
    shipped.insert("shipped", true);
    sim_.AddOrders({shipped});
    auto module = LoggedInModule();
    QCOMPARE(module->ReadOrderList().size(), 0);
}

void TaobaoSimTest::confirmShipmentShipsExactlyThatOrder() {
    sim_.AddOrders(ThreeOrders());
    auto module = LoggedInModule();
    const OrderList before = module->ReadOrderList();
    QCOMPARE(before.size(), 3);
    module->ConfirmShipment(before[0]);

    const QJsonArray log = sim_.Consignments();
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log[0].toObject();
    QCOMPARE(entry["tradeId"].toString(), QString("201411140001"));
    QCOMPARE(entry["orderId"].toString(), QString("5001"));
    QVERIFY(entry["loggedIn"].toBool());
    QVERIFY(entry["formAccepted"].toBool());
    QVERIFY(entry["shipped"].toBool());

    const OrderList after = module->ReadOrderList();
    QCOMPARE(after.size(), 2);
    QCOMPARE(after[0], before[1]);
    QCOMPARE(after[1], before[2]);
}

void TaobaoSimTest::confirmShipmentOfAWrongPairChangesNothing() {
    sim_.AddOrders(ThreeOrders());
    auto module = LoggedInModule();
    OrderList orders = module->ReadOrderList();
    OrderRecord mixed = orders[0];
    mixed.orderId = orders[1].orderId;
    module->ConfirmShipment(mixed);
    QCOMPARE(sim_.Consignments().size(), 1);
    QVERIFY(!sim_.Consignments()[0].toObject()["shipped"].toBool());
    QCOMPARE(module->ReadOrderList(), orders);
}

void TaobaoSimTest::confirmShipmentWithoutLoginChangesNothing() {
    sim_.AddOrders(ThreeOrders());
    auto module = LoggedInModule();
    const OrderList orders = module->ReadOrderList();
    TaobaoModule stranger(controls_, dialogs_, clock_, sim_.Hosts());
    stranger.ConfirmShipment(orders[0]);
    QCOMPARE(sim_.Consignments().size(), 1);
    QVERIFY(!sim_.Consignments()[0].toObject()["loggedIn"].toBool());
    QCOMPARE(module->ReadOrderList().size(), 3);
}

void TaobaoSimTest::orderValuesGoUnencoded() {
    auto module = LoggedInModule();
    OrderRecord odd;
    odd.orderNumber = QStringLiteral("77=1");
    odd.orderId = QStringLiteral("88&extra=1");
    module->ConfirmShipment(odd);
    const QJsonArray log = sim_.Consignments();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].toObject()["query"].toString(), QString("trade_id=77=1&order_id=88&extra=1"));
}

void TaobaoSimTest::fetchButtonsFillTheirComboBox_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("comboBox");
    QTest::newRow("按钮18") << "按钮18"
                            << "组合框_在售产品";
    QTest::newRow("按钮7") << "按钮7"
                           << "组合框_产品产品";
    QTest::newRow("按钮9") << "按钮9"
                           << "组合框_卡密产品";
    QTest::newRow("按钮17") << "按钮17"
                            << "组合框_直接计数产品";
    QTest::newRow("按钮8") << "按钮8"
                           << "组合框_发件箱产品";
}

void TaobaoSimTest::fetchButtonsFillTheirComboBox() {
    QFETCH(QString, button);
    QFETCH(QString, comboBox);
    sim_.AddItems({QJsonObject{{"title", " 迅雷白金会员 "}, {"id", "101"}, {"price", "12.50"}},
                   QJsonObject{{"title", "QQ会员"}, {"id", "102"}, {"price", "8.00"}}});
    auto module = LoggedInModule();
    controls_.SetText(comboBox,
                      QStringLiteral("请从淘宝后台编辑产品时复制标题过来，或登录后点获取"));
    controls_.SetItems(comboBox, {QStringLiteral("old title")});
    const ControlActions actions = module->Actions();
    Run(actions, button, ControlAction::Event::Clicked);
    QCOMPARE(controls_.Items(comboBox), (QStringList{"迅雷白金会员", "QQ会员"}));
    QCOMPARE(controls_.Text(comboBox), QString("有了！请选择"));
    QCOMPARE(dialogs_.messages, QStringList());
    QCOMPARE(module->onSaleList().value(1), (OnSaleItem{"QQ会员", "102", "8.00"}));

    // A second fetch replaces the list.
    sim_.Reset(QJsonObject{
        {"items",
         QJsonArray{QJsonObject{{"title", "网易云音乐黑胶"}, {"id", "103"}, {"price", "30"}}}}});
    Run(actions, button, ControlAction::Event::Clicked);
    QCOMPARE(controls_.Items(comboBox), QStringList{"网易云音乐黑胶"});
}

void TaobaoSimTest::fetchWithNothingOnSale() {
    auto module = LoggedInModule();
    controls_.SetText("组合框_卡密产品", "typed by the seller");
    Run(module->Actions(), "按钮9", ControlAction::Event::Clicked);
    QCOMPARE(dialogs_.messages, (QStringList{"没有在售产品！", kNotLoggedIn}));
    QCOMPARE(controls_.Text("组合框_卡密产品"), QString());
    QCOMPARE(controls_.Items("组合框_卡密产品"), QStringList());
}

void TaobaoSimTest::fetchWithoutLogin() {
    sim_.AddItems({QJsonObject{{"title", "QQ会员"}, {"id", "102"}, {"price", "8.00"}}});
    TaobaoModule module(controls_, dialogs_, clock_, sim_.Hosts());
    controls_.SetText("组合框_在售产品", "typed");
    Run(module.Actions(), "按钮18", ControlAction::Event::Clicked);
    QCOMPARE(dialogs_.messages, QStringList{kNotLoggedIn});
    QCOMPARE(controls_.Text("组合框_在售产品"), QString());
}

void TaobaoSimTest::choosingAnItemShowsItsIdAndPrice_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("message");
    QTest::newRow("first of two with the title") << "同名"
                                                 << "标题：同名;201单价；1.00";
    QTest::newRow("unique") << "别的"
                            << "标题：别的;203单价；3.00";
    QTest::newRow("typed, not on sale") << "没有这个"
                                        << "标题：没有这个;单价；";
}

void TaobaoSimTest::choosingAnItemShowsItsIdAndPrice() {
    QFETCH(QString, chosen);
    QFETCH(QString, message);
    sim_.AddItems({QJsonObject{{"title", "同名"}, {"id", "201"}, {"price", "1.00"}},
                   QJsonObject{{"title", "同名"}, {"id", "202"}, {"price", "2.00"}},
                   QJsonObject{{"title", "别的"}, {"id", "203"}, {"price", "3.00"}}});
    auto module = LoggedInModule();
    const ControlActions actions = module->Actions();
    Run(actions, "按钮18", ControlAction::Event::Clicked);
    controls_.SetText("组合框_在售产品", chosen);
    Run(actions, "组合框_在售产品", ControlAction::Event::ItemChosen);
    QCOMPARE(dialogs_.LastMessage(), message);
}

void TaobaoSimTest::copyButtonPutsTheTitleOnTheClipboard() {
    TaobaoModule module(controls_, dialogs_, clock_, sim_.Hosts());
    controls_.SetText("组合框_在售产品", "迅雷白金会员");
    Run(module.Actions(), "按钮3", ControlAction::Event::Clicked);
    QCOMPARE(dialogs_.clipboard, QString("迅雷白金会员"));
}

void TaobaoSimTest::buyerTextCannotSteerTheReader_data() {
    QTest::addColumn<QJsonArray>("orders");
    const QJsonObject first =
        SimOrder("QQ会员", "甲", "a1@qq.com", "20150101000001", "8", 1, "6001");
    const QJsonObject second =
        SimOrder("迅雷会员", "乙", "b2@qq.com", "20150101000002", "5", 2, "6002");
    QTest::newRow("another order's id in a message")
        << QJsonArray{WithMessage(first, "order_id=6002& 快发"), second};
    QTest::newRow("a forged id in a message")
        << QJsonArray{WithMessage(first, "order_id=9001&"), second};
    QTest::newRow("the no-orders text in a message")
        << QJsonArray{first, WithMessage(second, "没有符合条件的物流订单")};
    QTest::newRow("the no-orders text as a nick")
        << QJsonArray{first, SimOrder("点卡", "没有符合条件的物流订单", "c3@qq.com",
                                      "20150101000003", "1", 1, "6003")};
    QTest::newRow("header lines in a message")
        << QJsonArray{WithMessage(first, "\r\norder_id=6001\r\nX-Injected: yes&\r\n"), second};
    QTest::newRow("markup in a message and a nick")
        << QJsonArray{WithMessage(first, "<a href=\"/x?trade_id=20150101000002&order_id=1\">"),
                      SimOrder("迅雷会员", "乙\"><span class=\"order-number\">订单编号：1</span>",
                               "b2@qq.com", "20150101000002", "5", 2, "6002")};
}

// Whatever a buyer writes, each order reads as itself and its consignment ships exactly it.
void TaobaoSimTest::buyerTextCannotSteerTheReader() {
    QFETCH(QJsonArray, orders);
    sim_.AddOrders(orders);
    auto module = LoggedInModule();
    const OrderListRead read = module->ReadOrders();
    QCOMPARE(read.state, OrderPageState::Orders);
    QCOMPARE(read.orders.size(), orders.size());
    for (int k = 0; k < orders.size(); ++k) {
        const QJsonObject o = orders[k].toObject();
        const OrderRecord& r = read.orders[k];
        QCOMPARE(r.buyerNick, o["buyerNick"].toString());
        QCOMPARE(r.buyerEmail, o["buyerEmail"].toString());
        QCOMPARE(r.orderNumber, o["orderNumber"].toString());
        QCOMPARE(r.orderId, o["orderId"].toString());
        QCOMPARE(r.itemTitle, o["itemTitle"].toString());
    }
    for (const OrderRecord& r : read.orders)
        QVERIFY(module->ConfirmShipment(r).answered);
    for (const QJsonValue& o : sim_.Orders())
        QVERIFY2(o.toObject()["shipped"].toBool(), qPrintable(o.toObject()["orderId"].toString()));
    QCOMPARE(module->ReadOrders().state, OrderPageState::NoOrders);
}

void TaobaoSimTest::titlesWithQuotesAndAmpersandsMatch() {
    const QString title = QStringLiteral("QQ会员 \"超值\" & <包月> 'A&amp;B'");
    sim_.AddOrders({SimOrder(title, "甲", "a1@qq.com", "20150101000001", "8", 1, "6001")});
    sim_.AddItems({QJsonObject{{"title", title}, {"id", "101"}, {"price", "8.00"}}});
    auto module = LoggedInModule();
    const OrderList orders = module->ReadOrderList();
    QCOMPARE(orders.size(), 1);
    QCOMPARE(orders[0].itemTitle, title);
    Run(module->Actions(), "按钮18", ControlAction::Event::Clicked);
    QCOMPARE(module->onSaleList().value(0).title, title);
    QCOMPARE(controls_.Items("组合框_在售产品"), QStringList{title});
}

void TaobaoSimTest::refusedConsignmentKeepsTheOrderListed() {
    QJsonObject refused = SimOrder("QQ会员", "甲", "a1@qq.com", "20150101000001", "8", 1, "6001");
    refused.insert("refuseConsignment", true);
    // From the shop document (what --shop loads) and through the admin API.
    sim_.Reset(QJsonObject{{"orders", QJsonArray{refused}}});
    QJsonObject posted = SimOrder("迅雷会员", "乙", "", "20150101000002", "5", 1, "6002");
    posted.insert("refuseConsignment", true);
    sim_.AddOrders({posted, SimOrder("点卡", "丙", "", "20150101000003", "1", 1, "6003")});
    const QJsonArray shop = sim_.Orders();
    QCOMPARE(shop.size(), 3);
    QVERIFY(shop[0].toObject()["refuseConsignment"].toBool());
    QVERIFY(shop[1].toObject()["refuseConsignment"].toBool());
    QVERIFY(!shop[2].toObject()["refuseConsignment"].toBool());

    auto module = LoggedInModule();
    const OrderList orders = module->ReadOrderList();
    QCOMPARE(orders.size(), 3);
    for (const OrderRecord& o : orders) {
        const ConsignmentReply reply = module->ConfirmShipment(o);
        QVERIFY(reply.answered);
        QCOMPARE(reply.text, o.orderId == "6003" ? QStringLiteral("发货成功")
                                                 : QStringLiteral("该订单不能发货"));
    }
    const QJsonArray log = sim_.Consignments();
    QCOMPARE(log.size(), 3);
    QVERIFY(log[0].toObject()["refused"].toBool());
    QVERIFY(!log[0].toObject()["shipped"].toBool());
    QVERIFY(!log[2].toObject()["refused"].toBool());
    const OrderList after = module->ReadOrderList();
    QCOMPARE(after, (OrderList{orders[0], orders[1]}));
}

void TaobaoSimTest::consignmentReplySaysWhatCameBack() {
    sim_.AddOrders(ThreeOrders());
    auto module = LoggedInModule();
    const OrderList orders = module->ReadOrderList();
    QCOMPARE(module->ConfirmShipment(orders[0]).text, QStringLiteral("发货成功"));

    // Logged out: the login page (UTF-8, unlike the shop's pages) comes back.
    sim_.LogOutEveryone();
    const ConsignmentReply login = module->ConfirmShipment(orders[1]);
    QVERIFY(login.answered);
    QVERIFY2(login.text.startsWith(QStringLiteral("淘宝网 - 登录 账户名")), qPrintable(login.text));

    TaobaoModule closed(controls_, dialogs_, clock_, *TaobaoHosts::ForBase(ClosedBase()));
    const ConsignmentReply none = closed.ConfirmShipment(orders[1]);
    QVERIFY(!none.answered);
    QVERIFY2(!none.text.isEmpty(), "says why nothing came back");
}

void TaobaoSimTest::readSaysWhatHappened_data() {
    QTest::addColumn<Shop>("shop");
    QTest::addColumn<OrderPageState>("state");
    QTest::newRow("orders") << Shop::ThreeOrders << OrderPageState::Orders;
    QTest::newRow("nothing waiting") << Shop::NothingWaiting << OrderPageState::NoOrders;
    QTest::newRow("logged out") << Shop::LoggedOut << OrderPageState::LoginPage;
    QTest::newRow("closed port") << Shop::ClosedPort << OrderPageState::ReadFailed;
    QTest::newRow("no answer in time") << Shop::SilentServer << OrderPageState::ReadFailed;
    QTest::newRow("another page") << Shop::OtherPage << OrderPageState::Unrecognised;
}

void TaobaoSimTest::readSaysWhatHappened() {
    QFETCH(Shop, shop);
    QFETCH(OrderPageState, state);
    test::RawHttpServer other;
    if (shop == Shop::OtherPage)
        other.responses = {test::RawHttpServer::Response("<html><body>系统繁忙</body></html>")};
    if (shop == Shop::ThreeOrders || shop == Shop::LoggedOut)
        sim_.AddOrders(ThreeOrders());
    auto module = LoggedInModule();
    if (shop == Shop::LoggedOut)
        sim_.LogOutEveryone();
    if (shop == Shop::ClosedPort || shop == Shop::SilentServer || shop == Shop::OtherPage) {
        const QString base = shop == Shop::ClosedPort ? ClosedBase() : other.Url("");
        module = std::make_unique<TaobaoModule>(controls_, dialogs_, clock_,
                                                *TaobaoHosts::ForBase(base));
        module->Http().SetDefaultTimeoutMs(300);
    }
    const OrderListRead read = module->ReadOrders();
    QCOMPARE(read.state, state);
    QCOMPARE(read.orders.size(), state == OrderPageState::Orders ? 3 : 0);
    QCOMPARE(read.error.isEmpty(), state != OrderPageState::ReadFailed);
    if (shop == Shop::SilentServer)
        QVERIFY2(read.error.contains(QStringLiteral("超时")), qPrintable(read.error));
    QCOMPARE(module->ReadOrderList(), read.orders);
}

// The seller's own path: the login host is https, the session cookie text is empty, and every
// request carries the cookies the jar holds for the shop's host.
void TaobaoSimTest::sellersCookiePathReadsAndShips() {
    sim_.AddOrders(ThreeOrders());
    sim_.AddItems({QJsonObject{{"title", "QQ会员"}, {"id", "102"}, {"price", "8.00"}}});
    TaobaoModule module(controls_, dialogs_, clock_, sim_.SellerHosts());
    module.Http().SetDefaultTimeoutMs(10000);
    QVERIFY(test::TaobaoSim::LogIn(module.Http(), module.hosts()));
    QCOMPARE(module.SessionCookieText(), QString());

    const OrderListRead read = module.ReadOrders();
    QCOMPARE(read.state, OrderPageState::Orders);
    QCOMPARE(read.orders.size(), 3);
    QCOMPARE(module.ConfirmShipment(read.orders[1]).text, QStringLiteral("发货成功"));
    const QJsonObject consigned = sim_.Consignments().last().toObject();
    QVERIFY(consigned["loggedIn"].toBool());
    QVERIFY(consigned["shipped"].toBool());
    QCOMPARE(module.ReadOrderList(), (OrderList{read.orders[0], read.orders[2]}));

    Run(module.Actions(), "按钮18", ControlAction::Event::Clicked);
    QCOMPARE(controls_.Items("组合框_在售产品"), QStringList{"QQ会员"});

    sim_.LogOutEveryone();
    QCOMPARE(module.ReadOrders().state, OrderPageState::LoginPage);
}

// A shop on an http base whose pages send the program to another host: the consignment is not
// posted there (it fails, saying where it was sent), and the order list read there carries no
// cookie of the seller's.
void TaobaoSimTest::redirectElsewhereTakesNothingOfTheSeller() {
    test::RawHttpServer shop;
    test::RawHttpServer stranger(nullptr, QHostAddress(QStringLiteral("127.0.0.2")));
    stranger.responses = {test::RawHttpServer::Response("<html><body>别处</body></html>")};
    shop.responses = {test::RawHttpServer::Response(
        "", "Location: " + stranger.Url("/catch").toLatin1() + "\r\n", "302 Found")};
    TaobaoModule module(controls_, dialogs_, clock_, *TaobaoHosts::ForBase(shop.Url("")));
    module.Http().SetDefaultTimeoutMs(10000);
    QNetworkCookie session("cookie2", "s3cret");
    session.setDomain(QStringLiteral("127.0.0.1"));
    session.setPath(QStringLiteral("/"));
    QVERIFY(module.Http().cookieJar()->insertCookie(session));
    QCOMPARE(module.SessionCookieText(), QStringLiteral("cookie2=s3cret"));

    OrderRecord order;
    order.orderNumber = QStringLiteral("20141114000001");
    order.orderId = QStringLiteral("5001");
    const ConsignmentReply reply = module.ConfirmShipment(order);
    QVERIFY(!reply.answered);
    QVERIFY2(reply.text.contains(QStringLiteral("127.0.0.2:%1").arg(stranger.port())),
             qPrintable(reply.text));
    QVERIFY(stranger.requests.isEmpty());
    QCOMPARE(shop.requests.size(), 1);
    QCOMPARE(shop.requests[0].Header("Cookie"), QByteArray("cookie2=s3cret"));

    const OrderListRead read = module.ReadOrders();
    QCOMPARE(read.state, OrderPageState::Unrecognised);
    QCOMPARE(stranger.requests.size(), 1);
    QVERIFY(!stranger.requests[0].HasHeader("Cookie"));
}

void TaobaoSimTest::waitNoticeFramesEachRequest() {
    sim_.AddOrders(ThreeOrders());
    auto module = LoggedInModule();
    QStringList notices;
    int consignmentsSeenAtNotice = -1;
    module->SetWaitNotice([&](const QString& waitingFor) {
        notices.append(waitingFor);
        if (waitingFor == QStringLiteral("正在确认发货…"))
            consignmentsSeenAtNotice = static_cast<int>(sim_.Consignments().size());
    });
    const OrderList orders = module->ReadOrderList();
    module->ConfirmShipment(orders[0]);
    Run(module->Actions(), "按钮7", ControlAction::Event::Clicked);
    QCOMPARE(notices,
             (QStringList{"正在读取订单…", "", "正在确认发货…", "", "正在获取在售宝贝…", ""}));
    QCOMPARE(consignmentsSeenAtNotice, 0);  // told before the request went out
}

QTEST_GUILESS_MAIN(TaobaoSimTest)
#include "TaobaoSimTest.moc"
