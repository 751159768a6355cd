#include <QtTest>

#include "../engine/EngineFakes.h"
#include "engine/DeliveryEngine.h"
#include "engine/DeliveryMethod.h"
#include "pages/JournalPage.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"

using namespace fahuo;
using namespace fahuo::test;
namespace jp = fahuo::journal_page;

namespace {

const QString kTitle = QStringLiteral("会员卡");

// The journal page over the engine, its fakes and a real store file; count keys by the
// product's mail body, the product row in the product view.
struct Desk : FakePeers {
    QStandardItemModel products;
    DeliveryEngine engine{Peers()};
    JournalPage page{controls, dialogs, clock, engine.deliveries(), engine.cycle()};

    Desk() {
        SetDefaultSettings(controls);
        controls.SetView(QStringLiteral("超级列表框_发货"), &products);
        ProductRecord p = MakeProduct(kTitle, method::kDirectCount);
        p.setField(ProductRecord::MailBody, QStringLiteral("{email_Q}"));
        AddProductRow(products, p);
        controls.SetView(view::kJournal, page.JournalModel());
        page.Open();
    }
    // An order of two keys (one yuan each) read from the shop.
    void List(const QString& number, const QString& buyer) {
        orders.orders.append(MakeOrder(kTitle, number, buyer, QStringLiteral("1"), 2));
    }
    void Select(const QString& number) {
        for (int r = 0; r < page.JournalModel()->rowCount(); ++r) {
            if (page.JournalModel()->EntryAt(r)->orderNumber == number)
                controls.Select(view::kJournal, r);
        }
        page.ShowSelected();
    }
    QString Message() {
        return dialogs.messages.isEmpty() ? QString() : dialogs.messages.takeLast();
    }
};

}  // namespace

class JournalPageTest : public QObject {
    Q_OBJECT
  private slots:
    void buttonsSayWhatHappened();
    void buttonsWaitWhileTheCycleWorksOnTheOrder();
    void filtersAndCount();
    void stockAgainstTheThreshold();
    void passesNewestFirst();
    void unmatchedOrdersListedWithTheirTitles();
};

void JournalPageTest::buttonsSayWhatHappened() {
    Desk desk;
    desk.store.AddCountKeys(kTitle, {"k1"});
    desk.List("31", "buyer");
    desk.engine.cycle().RunPass();
    desk.page.PassDone();
    QCOMPARE(desk.page.JournalModel()->rowCount(), 1);

    desk.page.ResendMail();
    QCOMPARE(desk.Message(), QStringLiteral("请先在上面的列表里点一下要处理的订单。"));
    desk.Select("31");
    // One key of two in stock: kept for the buyer, nothing sent yet.
    QString details = desk.controls.Text(jp::kDetails);
    for (const char* part :
         {"状态：缺货", "订单编号：31", "买家：buyer", "卡密：应发2个，已发1个，还缺1个", "    k1",
          "邮件还没发", "还没向淘宝确认发货", "千牛消息还没发", "不需要写网站"})
        QVERIFY2(details.contains(QString::fromUtf8(part)), part);
    QVERIFY(desk.mail.sent.isEmpty());

    // The key still owed: none in stock, then exactly the one owed out of two pasted, and the
    // delivery goes out at once.
    desk.page.DeliverMissingKeys();
    QCOMPARE(desk.Message(),
             QStringLiteral("库存里没有可补的卡密，还缺1个。请先添加卡密再点补发缺货。"));
    desk.store.AddCountKeys(kTitle, {"k2", "k3"});
    desk.page.DeliverMissingKeys();
    QCOMPARE(desk.Message(), QStringLiteral("补发了1个卡密。邮件已发出：由 shop@example.com "
                                            "发往 buyer@example.com"));
    QCOMPARE(desk.mail.sent.size(), 1);
    QCOMPARE(desk.orders.confirmed, QStringList{"31"});
    QCOMPARE(desk.store.UsedBy(table::kCountKeys, "buyer"), (QStringList{"k1", "k2"}));
    QCOMPARE(desk.page.JournalModel()->index(0, 4).data().toString(), QStringLiteral("2/2"));
    desk.page.DeliverMissingKeys();
    QCOMPARE(desk.Message(), QStringLiteral("这个订单不缺卡密，没有要补发的。"));
    QCOMPARE(desk.store.Unused(table::kCountKeys), 1);
    QVERIFY(desk.controls.Enabled(jp::kDeliverMissing));
    details = desk.controls.Text(jp::kDetails);
    for (const char* part : {"状态：完成", "邮件已发出：由 shop@example.com 发往 buyer@example.com",
                             "淘宝已答复：发货成功", "千牛已发出", "收件人：buyer@example.com",
                             "内容：\r\nk1\r\nk2\r\n", "卡密：补上1个卡密"})
        QVERIFY2(details.contains(QString::fromUtf8(part)), part);

    desk.controls.SetText(jp::kResendTo, QStringLiteral("not an address"));
    desk.page.ResendMail();
    QCOMPARE(desk.Message(), QStringLiteral("收件人邮箱填得不对：not an address"));
    QCOMPARE(desk.mail.sent.size(), 1);

    desk.controls.SetText(jp::kResendTo, QStringLiteral(" other@example.com "));
    desk.page.ResendMail();
    QCOMPARE(desk.Message(),
             QStringLiteral("邮件已发出：由 shop@example.com 发往 other@example.com"));
    QCOMPARE(desk.mail.sent.last().recipient, QStringLiteral("other@example.com"));
    QVERIFY(desk.mail.sent.last().body.startsWith(QStringLiteral("k1\r\nk2\r\n")));
    // Where the delivery mail went stays; the other address is in the history.
    details = desk.controls.Text(jp::kDetails);
    QVERIFY(details.contains(QStringLiteral("收件人：buyer@example.com")));
    QVERIFY(details.contains(QStringLiteral("→ other@example.com")));

    desk.mail.refusal = QStringLiteral("535 认证失败");
    desk.controls.SetText(jp::kResendTo, QString());
    desk.page.ResendMail();
    QCOMPARE(desk.Message(), QStringLiteral("邮件没有发出：535 认证失败"));
    QCOMPARE(desk.mail.sent.last().recipient, QStringLiteral("buyer@example.com"));
    QVERIFY(
        desk.controls.Text(jp::kDetails).contains(QStringLiteral("邮件没有发出：535 认证失败")));
    QCOMPARE(desk.page.JournalModel()->index(0, 6).data().toString(),
             QStringLiteral("邮件没有发出：535 认证失败"));
    desk.mail.refusal.clear();

    desk.chat.notTyped = QStringLiteral("没有找到千牛聊天窗口");
    desk.page.ResendChat();
    QCOMPARE(desk.Message(), QStringLiteral("千牛没有发出：没有找到千牛聊天窗口"));
}

// While the cycle delivers an order, the seller's buttons on it wait: the delivery works on the
// entry it read and would write it back at its end. Once the cycle has let go, they work.
void JournalPageTest::buttonsWaitWhileTheCycleWorksOnTheOrder() {
    Desk desk;
    desk.store.AddCountKeys(kTitle, {"k1", "k2"});
    desk.List("41", "buyer");
    bool clicked = false;
    desk.clock.onDelay = [&](int) {
        if (clicked || desk.mail.sent.isEmpty())
            return;
        clicked = true;
        desk.page.JournalModel()->Update();
        desk.Select("41");
        desk.page.ResendMail();
        desk.engine.cycle().RequestStop();
    };
    desk.engine.cycle().RunMonitorCycle();
    QVERIFY(clicked);
    QCOMPARE(desk.Message(), QStringLiteral("自动发货正在处理这个订单，请过几秒再点。"));
    QCOMPARE(desk.mail.sent.size(), 1);

    desk.page.ResendMail();
    QVERIFY(desk.Message().startsWith(QStringLiteral("邮件已发出")));
    QCOMPARE(desk.mail.sent.size(), 2);
    QCOMPARE(desk.store.UsedBy(table::kCountKeys, "buyer"), (QStringList{"k1", "k2"}));
}

void JournalPageTest::filtersAndCount() {
    Desk desk;
    desk.store.AddCountKeys(kTitle, {"a", "b", "c", "d"});
    desk.List("51", "amy");
    desk.List("52", "ben");
    desk.List("53", "amy");  // short of a key
    desk.engine.cycle().RunPass();
    desk.page.PassDone();
    QCOMPARE(desk.controls.Text(jp::kCount), QStringLiteral("共3单"));

    desk.controls.SetText(jp::kBuyerBox, QStringLiteral("amy"));
    desk.page.ApplyFilter();
    QCOMPARE(desk.controls.Text(jp::kCount), QStringLiteral("共2单"));
    QCOMPARE(desk.page.JournalModel()->EntryAt(0)->orderNumber, QStringLiteral("53"));
    QCOMPARE(desk.page.JournalModel()->EntryAt(1)->orderNumber, QStringLiteral("51"));

    desk.controls.SetText(jp::kBuyerBox, QString());
    desk.controls.SetTicked(jp::kProblemsOnly, true);
    desk.page.ApplyFilter();
    QCOMPARE(desk.page.JournalModel()->rowCount(), 1);
    QCOMPARE(desk.page.JournalModel()->EntryAt(0)->orderNumber, QStringLiteral("53"));
    QCOMPARE(desk.controls.Text(jp::kCount), QStringLiteral("共1单"));
    QCOMPARE(desk.controls.Text(jp::kDetails), QString());
}

void JournalPageTest::stockAgainstTheThreshold() {
    Desk desk;
    LocalStore& store = desk.store.store;
    const QStringList columns = {"产品", "方式", "最低价", "最低价天", "价格二", "价格二天"};
    QVERIFY(
        store.Insert(table::kProducts, columns, {kTitle, method::kDirectCount, "1", "1", "", ""}));
    QVERIFY(store.Insert(table::kProducts, columns,
                         {"年卡", method::kCardKeyWithPeriod, "10", "30", "20", "90"}));
    desk.store.AddCountKeys(kTitle, {"q1", "q2", "q3"});
    desk.store.AddCardKeys("年卡", "30", {"c1", "c2", "c3", "c4", "c5"});
    QCOMPARE(desk.controls.Text(jp::kThresholdBox), QStringLiteral("10"));

    desk.controls.SetText(jp::kThresholdBox, QStringLiteral("４"));  // typed full width
    desk.page.SaveThreshold();
    QCOMPARE(desk.Message(),
             QStringLiteral("库存下限已保存：未用卡密少于4个的产品标红，并在下面状态栏提醒。"));
    QCOMPARE(desk.store.journal.StockThreshold(), 4);
    const TextTableModel& stock = *desk.page.StockModel();
    QCOMPARE(stock.rows(),
             (QList<QStringList>{{kTitle, "", "3"}, {"年卡", "30", "5"}, {"年卡", "90", "0"}}));
    QVERIFY(stock.Marked(0));
    QVERIFY(!stock.Marked(1));
    QVERIFY(stock.Marked(2));
    QCOMPARE(stock.index(2, 0).data(kMarkedRole).toBool(), true);
    QCOMPARE(desk.controls.Text(jp::kStockLabel), QStringLiteral("库存不足：2"));

    for (const char* wrong : {"", "abc", "-1", "3个"}) {
        desk.controls.SetText(jp::kThresholdBox, QString::fromUtf8(wrong));
        desk.page.SaveThreshold();
        QCOMPARE(desk.Message(), QStringLiteral("库存下限只能填0或正整数。"));
        QCOMPARE(desk.store.journal.StockThreshold(), 4);
    }

    // Keys pasted: the count follows.
    desk.store.AddCountKeys(kTitle, {"q4", "q5"});
    desk.page.KeysChanged();
    QCOMPARE(stock.rows().first(), (QStringList{kTitle, "", "5"}));
    QVERIFY(!stock.Marked(0));
    QCOMPARE(desk.controls.Text(jp::kStockLabel), QStringLiteral("库存不足：1"));
}

void JournalPageTest::passesNewestFirst() {
    Desk desk;
    desk.orders.state = OrderPageState::LoginPage;
    desk.engine.cycle().RunPass();
    desk.clock.Advance(60000);
    desk.orders.state = OrderPageState::Orders;
    desk.engine.cycle().RunPass();
    desk.page.PassDone();
    const TextTableModel& passes = *desk.page.PassModel();
    QCOMPARE(passes.rowCount(), 2);
    QCOMPARE(passes.rows()[0].mid(1),
             (QStringList{QStringLiteral("订单0个"), "0", QStringLiteral("没有要发的订单")}));
    QCOMPARE(passes.rows()[1][1], QStringLiteral("未登录淘宝"));
    QVERIFY(passes.rows()[0][0] > passes.rows()[1][0]);
    QVERIFY(!passes.Marked(0));
    QVERIFY(passes.Marked(1));
}

// Orders whose title matches no product are listed with the title, counted in red in the strip
// and their title copied for a product; a pass without them clears both.
void JournalPageTest::unmatchedOrdersListedWithTheirTitles() {
    Desk desk;
    desk.controls.SetView(view::kUnmatched, desk.page.UnmatchedModel());
    desk.store.AddCountKeys(kTitle, {"a", "b"});
    desk.List("61", "amy");
    desk.orders.orders.append(MakeOrder(QStringLiteral("QQ会员 一个月 自动发货"), "62", "ben"));
    desk.orders.orders.append(MakeOrder(QStringLiteral("迅雷会员"), "63", "cat"));
    desk.engine.cycle().RunPass();
    desk.page.PassDone();
    const TextTableModel& unmatched = *desk.page.UnmatchedModel();
    QCOMPARE(unmatched.rows(),
             (QList<QStringList>{{QStringLiteral("QQ会员 一个月 自动发货"), "62", "ben"},
                                 {QStringLiteral("迅雷会员"), "63", "cat"}}));
    QVERIFY(unmatched.Marked(0));
    QCOMPARE(desk.controls.Text(jp::kUnmatchedLabel), QStringLiteral("没有对应产品：2"));

    desk.page.CopyUnmatchedTitle();
    QCOMPARE(desk.Message(),
             QStringLiteral("请先在“没有对应产品的订单”里点一下要复制标题的订单。"));
    desk.controls.Select(view::kUnmatched, 1);
    desk.page.CopyUnmatchedTitle();
    QCOMPARE(desk.dialogs.clipboard, QStringLiteral("迅雷会员"));

    desk.orders.orders.clear();
    desk.engine.cycle().RunPass();
    desk.page.PassDone();
    QCOMPARE(unmatched.rowCount(), 0);
    QCOMPARE(desk.controls.Text(jp::kUnmatchedLabel), QString());
}

QTEST_GUILESS_MAIN(JournalPageTest)
#include "JournalPageTest.moc"
