// What the seller is told away from the screen, from the monitor cycle over its fakes: the
// events and their words; the channels that carry them are tested in tests/channels.
#include <QSqlQuery>
#include <QtTest>

#include "EngineFakes.h"
#include "engine/DeliveryEngine.h"
#include "engine/DeliveryMethod.h"
#include "engine/SellerAlerts.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

// What was told of one kind, in order.
QList<SellerNotice> Of(const RecordingNotices& notices, SellerEvent event) {
    QList<SellerNotice> found;
    for (const SellerNotice& n : notices.told)
        if (n.event == event)
            found.append(n);
    return found;
}

struct Shop : FakePeers {
    QStandardItemModel view;
    DeliveryEngine engine{Peers()};
    SellerAlerts alerts{notices};

    Shop() {
        SetDefaultSettings(controls);
        controls.SetTicked(QStringLiteral("选择框_淘宝发货开关"), false);
        controls.SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);
        controls.SetView(QStringLiteral("超级列表框_发货"), &view);
        alerts.Watch(engine.cycle());
    }
    void AddStoredProduct(const ProductRecord& p) {
        QStringList fields;
        for (int k = 1; k <= ProductRecord::kFieldCount; ++k)
            fields.append(p.field(k));
        QVERIFY(store.store.Insert(table::kProducts, ProductColumnNames(), fields));
        AddProductRow(view, p);
    }
};

}  // namespace

class SellerAlertsTest : public QObject {
    Q_OBJECT
  private slots:
    void loginGone();
    void unmatchedTitles();
    void lowStockOncePerCrossing();
    void storeThatCannotBeWritten();
};

// Every pass that finds the login page tells it; the channels keep it to once in 30 minutes.
void SellerAlertsTest::loginGone() {
    Shop shop;
    shop.orders.state = OrderPageState::LoginPage;
    shop.engine.cycle().RunPass();
    QCOMPARE(shop.notices.told.size(), 1);
    QCOMPARE(shop.notices.told[0].event, SellerEvent::LoginLost);
    QVERIFY(shop.notices.told[0].text.contains(QStringLiteral("淘宝登录已失效")));
    QVERIFY(shop.notices.told[0].text.contains(QStringLiteral("“监控淘宝”页重新登录")));
    shop.orders.state = OrderPageState::NoOrders;
    shop.engine.cycle().RunPass();
    QCOMPARE(shop.notices.told.size(), 1);
}

// An order whose title matches no product, or only a product without a delivery method: one
// notice per order, about its title, naming the order and the buyer.
void SellerAlertsTest::unmatchedTitles() {
    Shop shop;
    shop.AddStoredProduct(MakeProduct("有方式", method::kDirectDownload));
    shop.AddStoredProduct(MakeProduct("没方式", QString()));
    shop.orders.orders = {MakeOrder("有方式", "1", "甲"), MakeOrder("没这个", "2", "乙"),
                          MakeOrder("没方式", "3", "丙")};
    shop.engine.cycle().RunPass();
    const QList<SellerNotice> unmatched = Of(shop.notices, SellerEvent::UnmatchedTitle);
    QCOMPARE(unmatched.size(), 2);
    QCOMPARE(unmatched[0].subject, QStringLiteral("没这个"));
    QCOMPARE(unmatched[0].text,
             QStringLiteral("订单2（买家乙）的宝贝标题“没这个”找不到对应的产品，这个订单没有发货。"
                            "请在“淘宝后台产品添加过来”页添加一个标题一字不差的产品（“发货记录”页"
                            "可以复制这个标题），下次扫描就会发货。"));
    QCOMPARE(unmatched[1].subject, QStringLiteral("没方式"));
    QVERIFY(Of(shop.notices, SellerEvent::LoginLost).isEmpty());
}

// A product (a card period) told when its stock falls below the threshold, not again while it
// stays there, and again after it was refilled and fell once more.
void SellerAlertsTest::lowStockOncePerCrossing() {
    Shop shop;
    shop.AddStoredProduct(MakeProduct("号", method::kDirectCount));
    ProductRecord card = MakeProduct("卡", method::kCardKeyWithPeriod);
    card.setField(ProductRecord::LowestValue, QStringLiteral("30"));
    shop.AddStoredProduct(card);
    shop.store.AddCountKeys("号", {"q1", "q2", "q3"});
    shop.store.AddCardKeys("卡", "30", {"c1", "c2", "c3", "c4"});
    QVERIFY(shop.store.journal.SetStockThreshold(3));
    MonitorCycle& cycle = shop.engine.cycle();
    cycle.ShowStock();
    QVERIFY(shop.notices.told.isEmpty());

    shop.orders.orders = {MakeOrder("号", "1", "甲", "1.00", 1)};
    cycle.RunPass();  // q1 taken: 2 left, below 3
    QList<SellerNotice> low = Of(shop.notices, SellerEvent::LowStock);
    QCOMPARE(low.size(), 1);
    QCOMPARE(low[0].text,
             QStringLiteral("产品“号”的未用卡密只剩2个，少于库存下限3个，卖完后的订单会缺货。"
                            "请尽快在“发送卡密添加”或“直接计数如卖QQ号添加”页补充卡密。"));
    shop.orders.orders = {MakeOrder("号", "2", "乙", "1.00", 1)};
    cycle.RunPass();  // 1 left: still below, not told again
    cycle.ShowStock();
    QCOMPARE(Of(shop.notices, SellerEvent::LowStock).size(), 1);

    shop.store.AddCountKeys("号", {"q4", "q5", "q6"});
    cycle.ShowStock();  // 4: back above
    QVERIFY(shop.store.journal.SetStockThreshold(5));
    cycle.ShowStock();  // below again, and the card period too
    low = Of(shop.notices, SellerEvent::LowStock);
    QCOMPARE(low.size(), 3);
    QStringList subjects{low[1].subject, low[2].subject};
    subjects.sort();
    QCOMPARE(subjects, (QStringList{"卡\n30", "号\n"}));
    const SellerNotice period = low[1].subject.startsWith(QStringLiteral("卡")) ? low[1] : low[2];
    QVERIFY2(period.text.startsWith(QStringLiteral("产品“卡”（卡期30）的未用卡密只剩4个")),
             qPrintable(period.text));
}

void SellerAlertsTest::storeThatCannotBeWritten() {
    Shop shop;
    shop.AddStoredProduct(MakeProduct("A", method::kDirectDownload));
    shop.orders.orders = {MakeOrder("A", "1", "b")};
    QSqlQuery block(shop.store.store.Database());
    QVERIFY(
        block.exec("CREATE TRIGGER block BEFORE INSERT ON \"发货记录\" BEGIN SELECT "
                   "RAISE(ABORT, 'disk is full'); END"));
    shop.engine.cycle().RunPass();
    const QList<SellerNotice> told = Of(shop.notices, SellerEvent::StoreUnusable);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].subject, QStringLiteral("MDBfahuo.mdb"));
    QVERIFY2(told[0].text.contains(QStringLiteral("disk is full")), qPrintable(told[0].text));
}

QTEST_GUILESS_MAIN(SellerAlertsTest)
#include "SellerAlertsTest.moc"
