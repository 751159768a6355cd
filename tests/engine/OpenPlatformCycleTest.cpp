// The monitor cycle over the open platform's rules, with the shop as a fake: a trade is
// confirmed once and only when every sub-order got its goods, refunded or closed sub-orders get
// nothing (and what the journal still owed them is not sent), the message service delivers
// between two reads of the list, and the route has no fixed wait of its own.
#include <QSqlQuery>
#include <QtTest>

#include "EngineFakes.h"
#include "engine/DeliveryEngine.h"
#include "engine/DeliveryMethod.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

const QString kView = QStringLiteral("超级列表框_发货");
const QString kQq = QStringLiteral("QQ号");
const QString kOffice = QStringLiteral("Office密钥");

// A shop on the open platform with two count-key products and the chat switched off (the mail
// carries the goods).
struct Shop : FakePeers {
    QStandardItemModel view;
    DeliveryEngine engine{Peers()};

    Shop() {
        SetDefaultSettings(controls);
        controls.SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);
        controls.SetView(kView, &view);
        orders.route = OrderRoute::OpenPlatform;
        for (const QString& title : {kQq, kOffice}) {
            ProductRecord p = MakeProduct(title, method::kDirectCount);
            p.setField(ProductRecord::MailBody, QStringLiteral("{email_Q}"));
            AddProductRow(view, p);
        }
        store.AddCountKeys(kQq, {"qq-1", "qq-2", "qq-3"});
        store.AddCountKeys(kOffice, {"office-1", "office-2"});
    }
    MonitorCycle& cycle() { return engine.cycle(); }
    JournalEntry Row(const OrderRecord& o) {
        return store.journal.Find(o.orderNumber, o.orderId).value_or(JournalEntry{});
    }
    QStringList MailedTo() const {
        QStringList to;
        for (const DeliveryMail& m : mail.delivered)
            to.append(m.recipient);
        return to;
    }
};

OrderRecord Sub(const QString& title, const QString& tid, const QString& oid,
                const QString& nick = QStringLiteral("t**1")) {
    OrderRecord o = MakeOrder(title, tid, nick, QStringLiteral("1.00"));
    o.orderId = oid;
    o.buyerEmail = oid + QStringLiteral("@example.com");
    return o;
}

}  // namespace

class OpenPlatformCycleTest : public QObject {
    Q_OBJECT
  private slots:
    void tradeIsShippedOnceWhenEverySubOrderGotItsGoods();
    void tradeWithASubOrderWithoutGoodsIsNotShipped_data();
    void tradeWithASubOrderWithoutGoodsIsNotShipped();
    void refundedSubOrderStopsWhatItsRowStillOwed_data();
    void refundedSubOrderStopsWhatItsRowStillOwed();
    void rowOffTheListIsCheckedBeforeItsRetry_data();
    void rowOffTheListIsCheckedBeforeItsRetry();
    void noFixedWaitOfItsOwn_data();
    void noFixedWaitOfItsOwn();
    void messageServiceDeliversBetweenTwoReads();
    void messageIsHandedBackOnlyOnceItsSubOrdersAreInTheJournal();
    void lostAuthorisationIsToldOnce();
};

void OpenPlatformCycleTest::tradeIsShippedOnceWhenEverySubOrderGotItsGoods() {
    Shop shop;
    const OrderRecord qq = Sub(kQq, "4000000000000000001", "4100000000000000001");
    const OrderRecord office = Sub(kOffice, "4000000000000000001", "4100000000000000002");
    shop.orders.orders = {qq, office};
    const PassRecord pass = shop.cycle().RunPass();
    // One confirmation for the trade, after both sub-orders got their own keys.
    QCOMPARE(shop.orders.confirmed, QStringList{"4000000000000000001"});
    QCOMPARE(shop.Row(qq).keys, QStringList{"qq-1"});
    QCOMPARE(shop.Row(office).keys, QStringList{"office-1"});
    QCOMPARE(shop.MailedTo(), (QStringList{qq.buyerEmail, office.buyerEmail}));
    for (const OrderRecord& o : {qq, office}) {
        QCOMPARE(shop.Row(o).consignment.state, step::kConfirmed);
        QCOMPARE(shop.Row(o).status, status::kDone);
        QCOMPARE(shop.Row(o).attempts, 1);
    }
    // Both took their keys in one commit, and the seller's key list was refreshed once for it.
    QCOMPARE(shop.views.countViewRefreshes, 1);
    QVERIFY2(pass.note.contains(QStringLiteral("新发货2单")), qPrintable(pass.note));
    QVERIFY2(pass.note.contains(QStringLiteral("开放平台确认发货1笔交易")), qPrintable(pass.note));

    // Listed again (Taobao had not caught up): its rows say shipped, so it is not asked again.
    shop.orders.orders = {qq, office};
    shop.cycle().RunPass();
    QCOMPARE(shop.orders.confirmed.size(), 1);
    QCOMPARE(shop.mail.delivered.size(), 2);
}

void OpenPlatformCycleTest::tradeWithASubOrderWithoutGoodsIsNotShipped_data() {
    QTest::addColumn<QString>("secondTitle");
    QTest::addColumn<QString>("secondId");
    QTest::addColumn<int>("officeKeys");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("told");
    QTest::newRow("no product matches")
        << "手机壳"
        << "4100000000000000002" << 2 << "子订单“手机壳”没有对应的产品" << true;
    QTest::newRow("short of keys")
        << kOffice << "4100000000000000002" << 0 << "子订单“Office密钥”缺货" << false;
    QTest::newRow("no sub-order id") << kOffice << "" << 2 << "没有子订单号" << true;
}

// The delivered sub-order keeps its goods; the trade waits, and the seller hears why.
void OpenPlatformCycleTest::tradeWithASubOrderWithoutGoodsIsNotShipped() {
    QFETCH(QString, secondTitle);
    QFETCH(QString, secondId);
    QFETCH(int, officeKeys);
    QFETCH(QString, why);
    QFETCH(bool, told);
    Shop shop;
    if (officeKeys == 0)
        QVERIFY(
            QSqlQuery(shop.store.store.Database())
                .exec(QStringLiteral("delete from \"直接计数\" where \"产品\" = 'Office密钥'")));
    const OrderRecord qq = Sub(kQq, "4000000000000000009", "4100000000000000001");
    const OrderRecord second = Sub(secondTitle, "4000000000000000009", secondId);
    shop.orders.orders = {qq, second};
    const PassRecord pass = shop.cycle().RunPass();
    QVERIFY(shop.orders.confirmed.isEmpty());
    QCOMPARE(shop.Row(qq).keys, QStringList{"qq-1"});
    QCOMPARE(shop.Row(qq).consignment.state, step::kNotYet);
    QVERIFY2(pass.note.contains(QStringLiteral("1笔交易没有确认发货")) && pass.note.contains(why),
             qPrintable(pass.note));
    QVERIFY2(shop.controls.Text(QStringLiteral("标签_扫描结果")).contains(why),
             qPrintable(shop.controls.Text(QStringLiteral("标签_扫描结果"))));
    QCOMPARE(shop.notices.told.size(), told ? 1 : 0);
    if (told) {
        QCOMPARE(shop.notices.told[0].subject, QStringLiteral("4000000000000000009"));
        QVERIFY(shop.notices.told[0].text.contains(why));
    }
}

void OpenPlatformCycleTest::refundedSubOrderStopsWhatItsRowStillOwed_data() {
    QTest::addColumn<bool>("shortOfKeys");  // else its mail failed
    QTest::newRow("short of keys") << true;
    QTest::newRow("failed mail") << false;
}

// A sub-order delivered in part is then withheld by the shop (the buyer asked for a refund):
// neither restocked keys nor the mail's retry reach the buyer.
void OpenPlatformCycleTest::refundedSubOrderStopsWhatItsRowStillOwed() {
    QFETCH(bool, shortOfKeys);
    Shop shop;
    const OrderRecord office = Sub(kOffice, "4000000000000000005", "4100000000000000005");
    OrderRecord big = office;
    big.quantity = 3;  // three keys owed, two in stock
    big.amount = QStringLiteral("3");
    if (!shortOfKeys)
        shop.mail.refusal = QStringLiteral("550 mailbox full");
    shop.orders.orders = {shortOfKeys ? big : office};
    shop.cycle().RunPass();
    QCOMPARE(shop.Row(office).status, shortOfKeys ? status::kShort : status::kRetry);
    const int mailsBefore = int(shop.mail.sent.size());

    shop.mail.refusal.clear();
    shop.store.AddCountKeys(kOffice, {"office-3", "office-4"});
    shop.orders.orders.clear();
    shop.orders.withheld = {{shortOfKeys ? big : office,
                             QStringLiteral("买家申请过退款（退款状态WAIT_SELLER_AGREE）"), true}};
    shop.clock.Advance(3600 * 1000);  // the retry is due
    const PassRecord pass = shop.cycle().RunPass();
    const JournalEntry row = shop.Row(office);
    QCOMPARE(row.status, status::kWaiting);
    QVERIFY2(row.note.contains(QStringLiteral("退款")), qPrintable(row.note));
    const int keys = shortOfKeys ? 2 : 1;  // none taken since
    QCOMPARE(row.keys.size(), keys);
    QCOMPARE(shop.mail.sent.size(), mailsBefore);
    // Short, it never had all its goods; its mail failing, its keys were in the journal and the
    // trade was shipped at once (the retry would have sent them).
    QCOMPARE(shop.orders.confirmed.size(), shortOfKeys ? 0 : 1);
    QVERIFY2(pass.note.contains(QStringLiteral("退款中或已关闭的子订单1个")) &&
                 pass.note.contains(QStringLiteral("1单买家退款或交易关闭，不再自动发货")),
             qPrintable(pass.note));
    // Later passes leave it alone.
    shop.clock.Advance(24 * 3600 * 1000);
    shop.cycle().RunPass();
    QCOMPARE(shop.mail.sent.size(), mailsBefore);
    QCOMPARE(shop.Row(office).keys.size(), keys);
}

void OpenPlatformCycleTest::rowOffTheListIsCheckedBeforeItsRetry_data() {
    QTest::addColumn<int>("standing");
    QTest::addColumn<int>("mailsAfter");
    QTest::addColumn<QString>("statusAfter");
    QTest::newRow("still owed") << int(SubOrderCheck::Standing::Deliverable) << 2 << status::kDone;
    QTest::newRow("refunded") << int(SubOrderCheck::Standing::Stopped) << 1 << status::kWaiting;
    QTest::newRow("shop not reached")
        << int(SubOrderCheck::Standing::Unknown) << 1 << status::kRetry;
}

// A trade shipped whole whose mail failed: once it has left the list, its retry first asks the
// shop whether the buyer has asked for a refund since.
void OpenPlatformCycleTest::rowOffTheListIsCheckedBeforeItsRetry() {
    QFETCH(int, standing);
    QFETCH(int, mailsAfter);
    QFETCH(QString, statusAfter);
    Shop shop;
    const OrderRecord qq = Sub(kQq, "4000000000000000007", "4100000000000000007");
    shop.mail.refusal = QStringLiteral("451 try later");
    shop.orders.orders = {qq};
    shop.cycle().RunPass();
    QCOMPARE(shop.orders.confirmed.size(), 1);  // the goods are in the journal: shipped
    QCOMPARE(shop.mail.sent.size(), 1);
    QVERIFY(shop.orders.orders.isEmpty());

    shop.mail.refusal.clear();
    shop.orders.checks.insert(qq.orderId, {SubOrderCheck::Standing(standing), "买家申请过退款"});
    shop.clock.Advance(3600 * 1000);
    shop.cycle().RunPass();
    QCOMPARE(shop.orders.checked, QStringList{qq.orderId});
    QCOMPARE(shop.mail.sent.size(), mailsAfter);
    QCOMPARE(shop.Row(qq).status, statusAfter);
}

void OpenPlatformCycleTest::noFixedWaitOfItsOwn_data() {
    QTest::addColumn<bool>("chatTyped");
    QTest::addColumn<QList<int>>("waits");
    QTest::newRow("chat not typed") << false << QList<int>{};
    QTest::newRow("chat typed through Qianniu") << true << QList<int>{5000};
}

// The pages' 500/1000/500 around the read and 2000 after mail and consignment are theirs; only
// Qianniu's pause after a chat it typed stays.
void OpenPlatformCycleTest::noFixedWaitOfItsOwn() {
    QFETCH(bool, chatTyped);
    QFETCH(QList<int>, waits);
    Shop shop;
    shop.controls.SetTicked(QStringLiteral("选择框_发千牛消息开关"), true);
    if (!chatTyped)
        shop.chat.notTyped = QStringLiteral("没有找到千牛");
    shop.orders.orders = {Sub(kQq, "4000000000000000003", "4100000000000000003")};
    shop.cycle().RunPass();
    QCOMPARE(shop.mail.delivered.size(), 1);
    QCOMPARE(shop.orders.confirmed.size(), 1);
    QCOMPARE(shop.chat.sent.size(), 1);
    QCOMPARE(shop.clock.delays, waits);
    QCOMPARE(shop.orders.refreshes, 0);
}

// Paid between two reads of the list, a trade is delivered at the next pull of the message
// service, seconds later, not at the next read a minute later.
void OpenPlatformCycleTest::messageServiceDeliversBetweenTwoReads() {
    Shop shop;
    shop.cycle().RunPass();
    const OrderRecord paid = Sub(kQq, "4000000000000000011", "4100000000000000011");
    qint64 paidAt = -1, mailedAt = -1;
    shop.orders.onPull = [&] {
        if (paidAt < 0 && shop.clock.UptimeMs() >= 5000) {
            paidAt = shop.clock.UptimeMs();
            OrderListRead read;
            read.state = OrderPageState::Orders;
            read.orders = {paid};
            shop.orders.newlyPaid.append(read);
        }
        if (mailedAt < 0 && !shop.mail.delivered.isEmpty())
            mailedAt = shop.clock.UptimeMs();
    };
    const qint64 start = shop.clock.UptimeMs();
    shop.cycle().PauseAfterPass();
    QCOMPARE(shop.clock.UptimeMs() - start, 60000);  // the pause keeps its length
    QCOMPARE(shop.orders.reads, 1);                  // and the list was not read meanwhile
    QVERIFY(paidAt >= 0);
    QCOMPARE(shop.mail.delivered.size(), 1);
    QVERIFY2(mailedAt >= 0 && mailedAt - paidAt <= MonitorCycle::kNewlyPaidPullMs,
             qPrintable(QStringLiteral("paid %1 ms, mailed %2 ms").arg(paidAt).arg(mailedAt)));
    QCOMPARE(shop.orders.confirmed, QStringList{paid.orderNumber});
    QCOMPARE(shop.orders.handled, QStringList{paid.orderNumber});
    QVERIFY(shop.cycle().passes().last().newlyPaid);
    QVERIFY(
        shop.controls.Text(QStringLiteral("标签_扫描结果")).startsWith(QStringLiteral("付款消息")));
    // The pages' pause is one wait, without pulls.
    Shop pages;
    pages.orders.route = OrderRoute::WebPages;
    pages.cycle().PauseAfterPass();
    QCOMPARE(pages.orders.pulls, 0);
    QCOMPARE(pages.clock.delays, QList<int>{60000});
}

// A payment's message is handed back (so it does not come again) only once the trade's
// sub-orders are in the journal; one whose row could not be written comes again.
void OpenPlatformCycleTest::messageIsHandedBackOnlyOnceItsSubOrdersAreInTheJournal() {
    Shop shop;
    const OrderRecord qq = Sub(kQq, "4000000000000000021", "4100000000000000021");
    const OrderRecord unmatched =
        Sub(QStringLiteral("手机壳"), "4000000000000000022", "4100000000000000022");
    const OrderRecord refunded = Sub(kOffice, "4000000000000000023", "4100000000000000023");
    OrderListRead read;
    read.state = OrderPageState::Orders;
    read.orders = {qq, unmatched};
    read.withheld = {{refunded, QStringLiteral("买家申请过退款"), true}};
    shop.orders.newlyPaid = {read};
    bool inJournalFirst = false;
    shop.orders.onHandled = [&](const QStringList& numbers) {
        if (numbers.contains(qq.orderNumber))
            inJournalFirst = shop.store.journal.Find(qq.orderNumber, qq.orderId).has_value();
    };
    QVERIFY(shop.cycle().PullNewlyPaid());
    QVERIFY(inJournalFirst);
    QCOMPARE(QSet<QString>(shop.orders.handled.begin(), shop.orders.handled.end()),
             (QSet<QString>{qq.orderNumber, unmatched.orderNumber, refunded.orderNumber}));
    QVERIFY(!shop.Row(refunded).id);

    // The store cannot be written: the trade's message must come again.
    Shop broken;
    const OrderRecord lost = Sub(kQq, "4000000000000000031", "4100000000000000031");
    read.orders = {lost};
    read.withheld.clear();
    broken.orders.newlyPaid = {read};
    QVERIFY(QSqlQuery(broken.store.store.Database())
                .exec("CREATE TRIGGER block BEFORE INSERT ON \"发货记录\" BEGIN SELECT "
                      "RAISE(ABORT, 'disk is full'); END"));
    QVERIFY(broken.cycle().PullNewlyPaid());
    QVERIFY(broken.orders.handled.isEmpty());
    QVERIFY(broken.mail.sent.isEmpty());
}

void OpenPlatformCycleTest::lostAuthorisationIsToldOnce() {
    Shop shop;
    shop.orders.state = OrderPageState::AuthorisationLost;
    for (int pass = 0; pass < 3; ++pass) {
        const PassRecord record = shop.cycle().RunPass();
        QCOMPARE(record.outcome, QStringLiteral("开放平台授权已失效"));
    }
    QCOMPARE(shop.controls.Text(QStringLiteral("标签_扫描结果")).mid(14),
             QStringLiteral("开放平台授权已失效"));
    QCOMPARE(shop.notices.told.size(), 1);
    QCOMPARE(shop.notices.told[0].event, SellerEvent::AuthorisationLost);
    QVERIFY(shop.notices.told[0].text.contains(QStringLiteral("SessionKey")));
    // Taken again, and lost again later: told again.
    shop.orders.state = OrderPageState::Orders;
    shop.cycle().RunPass();
    shop.orders.state = OrderPageState::AuthorisationLost;
    shop.cycle().RunPass();
    QCOMPARE(shop.notices.told.size(), 2);
}

QTEST_GUILESS_MAIN(OpenPlatformCycleTest)
#include "OpenPlatformCycleTest.moc"
