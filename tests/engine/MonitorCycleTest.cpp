#include <QSqlQuery>
#include <QtTest>

#include "EngineFakes.h"
#include "engine/DeliveryEngine.h"
#include "engine/DeliveryMethod.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"

using namespace fahuo;
using namespace fahuo::test;

Q_DECLARE_METATYPE(fahuo::OrderPageState)

namespace {

const QString kView = QStringLiteral("超级列表框_发货");

// A cycle over fakes; products deliver by direct download with only the mail switched on, so
// each delivery shows as one mail whose subject names the product row.
struct Shop : FakePeers {
    QStandardItemModel view;
    DeliveryEngine engine{Peers()};

    Shop() {
        SetDefaultSettings(controls);
        controls.SetTicked(QStringLiteral("选择框_淘宝发货开关"), false);
        controls.SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);
        controls.SetView(kView, &view);
    }
    void AddProduct(const QString& title, const QString& method, const QString& subject) {
        ProductRecord p = MakeProduct(title, method);
        p.setField(ProductRecord::MailSubject, subject);
        AddProductRow(view, p);
    }
    QStringList Subjects() const {
        QStringList s;
        for (const DeliveryMail& m : mail.sent)
            s.append(m.subject);
        return s;
    }
};

}  // namespace

class MonitorCycleTest : public QObject {
    Q_OBJECT
  private slots:
    void dispatch_data();
    void dispatch();
    void productCacheIsTheViewsColumns();
    void passWaitsAndPause_data();
    void passWaitsAndPause();
    void intervalChangedDuringPassIsUsedForThatPause();
    void productAddedDuringPassIsUsedFromNextPass();
    void startButtonRunsUntilProgramEnds();
    void orderStaysWithoutConsignmentAndIsSentOnce();
    void refusedConsignmentSpendsTheKeyOnce();
    void consignmentConfirmedOnlyAfterAListRead_data();
    void consignmentConfirmedOnlyAfterAListRead();
    void passSaysWhatTheReadGave_data();
    void passSaysWhatTheReadGave();
    void lowStockShowsInTheStrip();
    void storeFailureIsToldOnce();
};

void MonitorCycleTest::dispatch_data() {
    QTest::addColumn<QStringList>("productRows");  // "title|method|subject"
    QTest::addColumn<QStringList>("orderTitles");
    QTest::addColumn<QStringList>("subjects");

    const QString dl = method::kDirectDownload;
    QTest::newRow("no products") << QStringList{} << QStringList{"会员卡"} << QStringList{};
    QTest::newRow("first row of a title wins")
        << QStringList{"会员卡|" + dl + "|row1", "会员卡|" + dl + "|row2"}
        << QStringList{"会员卡", "会员卡"} << QStringList{"row1", "row1"};
    QTest::newRow("orders in page order")
        << QStringList{"A|" + dl + "|a", "B|" + dl + "|b"} << QStringList{"B", "A", "B"}
        << QStringList{"b", "a", "b"};
    QTest::newRow("letter case differs")
        << QStringList{"Vip Card|" + dl + "|x"} << QStringList{"VIP Card"} << QStringList{};
    QTest::newRow("full-width letters differ")
        << QStringList{"VIP|" + dl + "|x"} << QStringList{"ＶＩＰ"} << QStringList{};
    QTest::newRow("inner or outer spaces differ")
        << QStringList{"会员 卡|" + dl + "|x", "会员卡 |" + dl + "|y"}
        << QStringList{"会员卡", "会员  卡"} << QStringList{};
    QTest::newRow("a title that only begins or ends like the product's")
        << QStringList{"QQ会员 一个月|" + dl + "|x"}
        << QStringList{"QQ会员 一个月 特价", "QQ会员 一个", "特价QQ会员 一个月"} << QStringList{};
    QTest::newRow("unknown or empty method skipped, no later row tried")
        << QStringList{"A|直接 下载|x", "A|" + dl + "|y", "B||z"} << QStringList{"A", "B"}
        << QStringList{};
}

void MonitorCycleTest::dispatch() {
    QFETCH(QStringList, productRows);
    QFETCH(QStringList, orderTitles);
    QFETCH(QStringList, subjects);
    Shop shop;
    for (const QString& row : productRows) {
        const QStringList f = row.split(QLatin1Char('|'));
        shop.AddProduct(f[0], f[1], f[2]);
    }
    for (int i = 0; i < orderTitles.size(); ++i)
        shop.orders.orders.append(MakeOrder(orderTitles[i], QString::number(i + 1), "b"));
    shop.engine.cycle().RunPass();
    QCOMPARE(shop.Subjects(), subjects);
    QCOMPARE(shop.engine.deliveries().SuccessCount(), subjects.size());
}

void MonitorCycleTest::productCacheIsTheViewsColumns() {
    Shop shop;
    ProductRecord p;
    for (int k = 1; k <= ProductRecord::kFieldCount; ++k)
        p.setField(k, QStringLiteral("f%1").arg(k));
    AddProductRow(shop.view, p);
    shop.engine.cycle().RebuildProductCache();
    QCOMPARE(shop.engine.cycle().productCache().size(), 1);
    QCOMPARE(shop.engine.cycle().productCache()[0], p);  // column 0 (id) and 27 (note) left out
}

void MonitorCycleTest::passWaitsAndPause_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("pause");
    QTest::newRow("default") << "60000" << 60000;
    QTest::newRow("leading blank") << " 3000" << 3000;
    QTest::newRow("full-width digits") << "１５００" << 1500;
    QTest::newRow("cents dropped") << "12.50" << 12;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("negative") << "-5" << 0;
}

void MonitorCycleTest::passWaitsAndPause() {
    QFETCH(QString, interval);
    QFETCH(int, pause);
    Shop shop;
    shop.controls.SetText(QStringLiteral("编辑框_发后延迟"), interval);
    shop.engine.cycle().RunPass();
    shop.engine.cycle().PauseAfterPass();
    QCOMPARE(shop.clock.delays, (QList<int>{500, 1000, 500, pause}));
    QCOMPARE(shop.orders.refreshes, 1);
    QCOMPARE(shop.orders.reads, 1);
}

void MonitorCycleTest::intervalChangedDuringPassIsUsedForThatPause() {
    Shop shop;
    shop.AddProduct("A", method::kDirectDownload, "a");
    shop.orders.orders.append(MakeOrder("A", "1", "b"));
    // The seller types a new interval while the delivery waits after its mail.
    shop.clock.onDelay = [&](int ms) {
        if (ms == 2000)
            shop.controls.SetText(QStringLiteral("编辑框_发后延迟"), QStringLiteral("7000"));
    };
    shop.engine.cycle().RunPass();
    shop.engine.cycle().PauseAfterPass();
    QCOMPARE(shop.clock.delays.last(), 7000);
}

void MonitorCycleTest::productAddedDuringPassIsUsedFromNextPass() {
    Shop shop;
    shop.orders.orders.append(MakeOrder("A", "1", "b"));
    shop.clock.onDelay = [&](int ms) {
        if (ms == 1000 && shop.view.rowCount() == 0)
            shop.AddProduct("A", method::kDirectDownload, "a");
    };
    shop.engine.cycle().RunPass();
    QVERIFY(shop.mail.sent.isEmpty());
    shop.engine.cycle().RunPass();
    QCOMPARE(shop.Subjects(), QStringList{"a"});
}

void MonitorCycleTest::startButtonRunsUntilProgramEnds() {
    Shop shop;
    shop.controls.SetText(QStringLiteral("编辑框_发后延迟"), QStringLiteral("0"));
    const ControlActions actions = shop.engine.Actions();
    const auto start = std::find_if(actions.begin(), actions.end(), [](const ControlAction& a) {
        return a.control == QStringLiteral("按钮_开始");
    });
    QVERIFY(start != actions.end());
    QCOMPARE(start->event, ControlAction::Event::Clicked);

    // Many passes in one call: the cycle is a loop, so the stack does not grow. The window ends
    // the program from inside a wait, as closing it would.
    const int passes = 20000;
    bool clickedAgain = false;
    shop.clock.onDelay = [&](int) {
        if (!clickedAgain) {
            clickedAgain = true;
            QVERIFY(!shop.controls.Enabled(QStringLiteral("按钮_开始")));
            QCOMPARE(shop.controls.Text(QStringLiteral("按钮_开始")), QStringLiteral("工作中"));
            start->run();  // a second cycle must not start inside the first
        }
        if (shop.orders.reads == passes)
            shop.engine.ProgramEnding();
    };
    start->run();
    QCOMPARE(shop.orders.reads, passes);
    QVERIFY(!shop.engine.cycle().Running());
}

// With the consignment switch off the order stays on the list, and nothing is sent to it again;
// once the switch is on, the next pass confirms it.
void MonitorCycleTest::orderStaysWithoutConsignmentAndIsSentOnce() {
    Shop shop;
    shop.AddProduct("A", method::kDirectDownload, "a");
    shop.orders.orders.append(MakeOrder("A", "1", "b"));
    shop.engine.cycle().RunPass();
    shop.engine.cycle().RunPass();
    QCOMPARE(shop.Subjects(), QStringList{"a"});
    QVERIFY(shop.orders.confirmed.isEmpty());
    shop.controls.SetTicked(QStringLiteral("选择框_淘宝发货开关"), true);
    shop.engine.cycle().RunPass();
    shop.engine.cycle().RunPass();
    QCOMPARE(shop.Subjects(), QStringList{"a"});
    QCOMPARE(shop.orders.confirmed, QStringList{"1"});
    QCOMPARE(shop.engine.deliveries().SuccessCount(), 1);
}

// Taobao refuses the consignment three passes running: the order stays listed with the key it
// got first, is mailed once and only its consignment is asked again; once Taobao takes it, the
// next pass finds it gone and confirms it.
void MonitorCycleTest::refusedConsignmentSpendsTheKeyOnce() {
    Shop shop;
    shop.controls.SetTicked(QStringLiteral("选择框_淘宝发货开关"), true);
    ProductRecord p = MakeProduct("卡", method::kCardKeyWithPeriod);
    p.setField(ProductRecord::MailBody, QStringLiteral("{email_kami}"));
    AddProductRow(shop.view, p);
    shop.store.AddCardKeys("卡", "1", {"K1", "K2", "K3"});
    const OrderRecord order = MakeOrder("卡", "88", "b", "1", 1);
    shop.orders.orders.append(order);
    shop.orders.refused = {"88"};
    MonitorCycle& cycle = shop.engine.cycle();
    for (int i = 0; i < 3; ++i)
        cycle.RunPass();
    QCOMPARE(shop.mail.sent.size(), 1);
    QVERIFY(shop.mail.sent[0].body.startsWith(QStringLiteral("K1；有效期：1；")));
    QCOMPARE(shop.orders.confirmed, (QStringList{"88", "88", "88"}));
    QCOMPARE(shop.store.UsedBy(table::kCardKeys, "b"), QStringList{"K1"});
    JournalEntry e = *shop.store.journal.Find("88", order.orderId);
    QCOMPARE(e.attempts, 3);
    QCOMPARE(e.consignment, (StepOutcome{step::kRefused, QStringLiteral("该订单不能发货")}));
    QVERIFY(e.HasProblem());
    QCOMPARE(cycle.passes().last().note, QStringLiteral("仍在列表里1单（只再次确认发货）"));

    shop.orders.refused.clear();
    cycle.RunPass();  // listed a fourth time; Taobao takes the consignment
    QVERIFY(shop.orders.orders.isEmpty());
    const PassRecord confirming = cycle.RunPass();
    QCOMPARE(confirming.note, QStringLiteral("确认已发货1单"));
    e = *shop.store.journal.Find("88", order.orderId);
    QCOMPARE(e.consignment.state, step::kConfirmed);
    QCOMPARE(e.attempts, 4);
    QVERIFY(!e.HasProblem());
    QCOMPARE(shop.mail.sent.size(), 1);
    QCOMPARE(shop.store.UsedBy(table::kCardKeys, "b"), QStringList{"K1"});
}

// An order that is not on a list read whole has left it; a read that failed, found the login
// page or a page it does not know says nothing of the kind.
void MonitorCycleTest::consignmentConfirmedOnlyAfterAListRead_data() {
    QTest::addColumn<OrderPageState>("state");
    QTest::addColumn<bool>("confirms");
    QTest::newRow("no orders") << OrderPageState::NoOrders << true;
    QTest::newRow("login page") << OrderPageState::LoginPage << false;
    QTest::newRow("page changed") << OrderPageState::Unrecognised << false;
    QTest::newRow("network") << OrderPageState::ReadFailed << false;
}

void MonitorCycleTest::consignmentConfirmedOnlyAfterAListRead() {
    QFETCH(OrderPageState, state);
    QFETCH(bool, confirms);
    Shop shop;
    shop.controls.SetTicked(QStringLiteral("选择框_淘宝发货开关"), true);
    shop.AddProduct("A", method::kDirectDownload, "a");
    const OrderRecord order = MakeOrder("A", "5", "b");
    shop.orders.orders.append(order);
    shop.orders.refused = {"5"};  // still listed after the first pass
    shop.engine.cycle().RunPass();
    shop.orders.refused.clear();
    shop.orders.orders.clear();
    shop.orders.state = state;
    shop.engine.cycle().RunPass();
    QCOMPARE(shop.store.journal.Find("5", order.orderId)->consignment.state,
             confirms ? step::kConfirmed : step::kRefused);
}

void MonitorCycleTest::passSaysWhatTheReadGave_data() {
    QTest::addColumn<OrderPageState>("state");
    QTest::addColumn<int>("orders");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("orders") << OrderPageState::Orders << 2 << "订单2个";
    QTest::newRow("no orders") << OrderPageState::NoOrders << 0 << "订单0个";
    QTest::newRow("login page") << OrderPageState::LoginPage << 0 << "未登录淘宝";
    QTest::newRow("page changed") << OrderPageState::Unrecognised << 0 << "订单页无法识别";
    QTest::newRow("network") << OrderPageState::ReadFailed << 0 << "读取失败";
}

void MonitorCycleTest::passSaysWhatTheReadGave() {
    QFETCH(OrderPageState, state);
    QFETCH(int, orders);
    QFETCH(QString, outcome);
    Shop shop;
    for (int i = 0; i < orders; ++i)
        shop.orders.orders.append(MakeOrder("没有这个产品", QString::number(i + 1), "b"));
    shop.orders.state = state;
    // While the pass runs the strip says so.
    QStringList stripDuringPass;
    shop.clock.onDelay = [&](int) {
        stripDuringPass.append(shop.controls.Text(QStringLiteral("标签_扫描结果")));
    };
    QList<PassRecord> told;
    shop.engine.cycle().SetPassDone([&](const PassRecord& p) { told.append(p); });
    const PassRecord pass = shop.engine.cycle().RunPass();
    QCOMPARE(stripDuringPass, QStringList(3, QStringLiteral("正在扫描…")));
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].read, state);
    QCOMPARE(told[0].unmatched.size(), orders);
    if (orders)
        QCOMPARE(told[0].unmatched[0].itemTitle, QStringLiteral("没有这个产品"));
    QCOMPARE(pass.outcome, outcome);
    QCOMPARE(pass.orders, orders);
    QCOMPARE(pass.time, QStringLiteral("2014-11-14 04:34:44"));
    QCOMPARE(shop.controls.Text(QStringLiteral("标签_扫描结果")),
             QStringLiteral("上次扫描 04:34:44 ") + outcome);
    QCOMPARE(pass.note, orders ? QStringLiteral("没有对应产品%1单").arg(orders)
                               : QStringLiteral("没有要发的订单"));
    QCOMPARE(shop.engine.cycle().passes().size(), 1);
}

void MonitorCycleTest::lowStockShowsInTheStrip() {
    Shop shop;
    ProductRecord count = MakeProduct("号", method::kDirectCount);
    ProductRecord card = MakeProduct("卡", method::kCardKeyWithPeriod);
    card.setField(ProductRecord::Price2, QStringLiteral("30"));
    card.setField(ProductRecord::Price2 + 1, QStringLiteral("90"));
    QList<QStringList> rows;
    for (const ProductRecord& p : {count, card}) {
        QStringList fields;
        for (int k = 1; k <= ProductRecord::kFieldCount; ++k)
            fields.append(p.field(k));
        rows.append(fields);
    }
    QCOMPARE(shop.store.store.InsertEach(table::kProducts, ProductColumnNames(), rows), 2);
    shop.store.AddCountKeys("号", {"q1", "q2", "q3"});
    shop.store.AddCardKeys("卡", "1", {"c1", "c2", "c3"});
    QVERIFY(shop.store.journal.SetStockThreshold(3));
    shop.engine.cycle().RunPass();
    // Card keys of period 90 are sold and none is stocked.
    QCOMPARE(shop.controls.Text(QStringLiteral("标签_库存提醒")), QStringLiteral("库存不足：1"));
    QVERIFY(shop.store.journal.SetStockThreshold(4));
    QCOMPARE(shop.engine.cycle().ShowStock(), 3);
    QVERIFY(shop.store.journal.SetStockThreshold(0));
    QCOMPARE(shop.engine.cycle().ShowStock(), 0);
    QCOMPARE(shop.controls.Text(QStringLiteral("标签_库存提醒")), QString());
}

// The store cannot be written for three passes: nothing is delivered, the strip says so at every
// pass and the seller gets one notice, not one per pass.
void MonitorCycleTest::storeFailureIsToldOnce() {
    Shop shop;
    shop.AddProduct("A", method::kDirectDownload, "a");
    shop.orders.orders.append(MakeOrder("A", "1", "b"));
    QSqlQuery block(shop.store.store.Database());
    QVERIFY(
        block.exec("CREATE TRIGGER block BEFORE INSERT ON \"发货记录\" BEGIN SELECT "
                   "RAISE(ABORT, 'disk is full'); END"));
    for (int i = 0; i < 3; ++i) {
        const PassRecord pass = shop.engine.cycle().RunPass();
        QVERIFY2(pass.note.contains(QStringLiteral("本地数据库写入失败1单，未发货")),
                 qPrintable(pass.note));
        QVERIFY(shop.controls.Text(QStringLiteral("标签_扫描结果")).endsWith("本地数据库写入失败"));
    }
    QVERIFY(shop.mail.sent.isEmpty());
    QCOMPARE(shop.dialogs.notices.size(), 1);
    QVERIFY(shop.dialogs.notices[0].contains("disk is full"));

    QVERIFY(block.exec("DROP TRIGGER block"));
    shop.engine.cycle().RunPass();
    QCOMPARE(shop.Subjects(), QStringList{"a"});
    QCOMPARE(shop.dialogs.notices.size(), 1);
}

QTEST_GUILESS_MAIN(MonitorCycleTest)
#include "MonitorCycleTest.moc"
