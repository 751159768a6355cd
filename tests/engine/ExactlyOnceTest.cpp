// Every sub-order delivered exactly once: a trade of several sub-orders, a page that pairs an
// order with another buyer, steps that fail and are tried again by the cycle, steps the program
// ended in the middle of, and a second program on the same store file.
#include <QSqlQuery>
#include <QtTest>

#include "EngineFakes.h"
#include "engine/Deliveries.h"
#include "engine/DeliveryMethod.h"
#include "engine/Signatures.h"
#include "store/StoreSchema.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

struct Desk : FakePeers {
    Deliveries deliveries{Peers()};

    Desk() {
        SetDefaultSettings(controls);
        QVERIFY(store.Opened());
    }
    // One pass over the listed orders and then the journal's own list, as the cycle runs it.
    DueWork Pass(const QList<std::pair<OrderRecord, ProductRecord>>& listed) {
        deliveries.BeginPass();
        for (const auto& [order, product] : listed)
            deliveries.Deliver(order, product);
        return deliveries.RunDue();
    }
    JournalEntry Entry(const OrderRecord& order) {
        return store.journal.Find(order.orderNumber, order.orderId).value_or(JournalEntry{});
    }
};

ProductRecord CountProduct(const QString& title) {
    ProductRecord p = MakeProduct(title, method::kDirectCount);
    p.setField(ProductRecord::MailBody, QStringLiteral("{email_Q}"));
    return p;
}

OrderRecord SubOrder(const QString& title, const QString& number, const QString& id,
                     const QString& nick) {
    OrderRecord o = MakeOrder(title, number, nick);
    o.orderId = id;
    return o;
}

}  // namespace

class ExactlyOnceTest : public QObject {
    Q_OBJECT
  private slots:
    void subOrdersOfOneTradeEachGetTheirGoods_data();
    void subOrdersOfOneTradeEachGetTheirGoods();
    void samePairWithAnotherBuyerOrTitleSendsNothing_data();
    void samePairWithAnotherBuyerOrTitleSendsNothing();
    void failedMailIsSentOnceByTheCycle();
    void stepsFailingForADayWaitForTheSeller();
    void refusedConsignmentIsAskedAgainAloneWhileListed();
    void unfinishedStepsRunAtTheNextStart();
    void mailPastItsPointOfNoReturnIsNotSentAgain();
    void secondProgramOnTheSameStoreSendsNothingTwice();
};

// Two sub-orders of one trade, one order number: each is its own journal row with its own keys,
// each consigned with its own order id; another product in the same trade gets its own goods.
void ExactlyOnceTest::subOrdersOfOneTradeEachGetTheirGoods_data() {
    QTest::addColumn<QString>("secondTitle");
    QTest::newRow("same product twice") << "QQ号";
    QTest::newRow("two products") << "Office密钥";
}

void ExactlyOnceTest::subOrdersOfOneTradeEachGetTheirGoods() {
    QFETCH(QString, secondTitle);
    Desk desk;
    const ProductRecord qq = CountProduct("QQ号");
    const ProductRecord office = CountProduct("Office密钥");
    desk.store.AddCountKeys("QQ号", {"qq-1", "qq-2"});
    desk.store.AddCountKeys("Office密钥", {"of-1"});
    const OrderRecord first = SubOrder("QQ号", "2026121300001", "701", "买家");
    const OrderRecord second = SubOrder(secondTitle, "2026121300001", "702", "买家");
    desk.orders.orders = {first, second};
    const ProductRecord& secondProduct = secondTitle == "QQ号" ? qq : office;
    desk.Pass({{first, qq}, {second, secondProduct}});

    QCOMPARE(desk.mail.delivered.size(), 2);
    QCOMPARE(desk.mail.delivered[0].body, "qq-1\r\n" + LongSignature());
    QCOMPARE(desk.mail.delivered[1].body,
             (secondTitle == "QQ号" ? "qq-2\r\n" : "of-1\r\n") + LongSignature());
    QCOMPARE(desk.Entry(first).keys, QStringList{"qq-1"});
    QCOMPARE(desk.Entry(second).keys,
             QStringList{secondTitle == "QQ号" ? QStringLiteral("qq-2") : QStringLiteral("of-1")});
    QCOMPARE(desk.store.journal.FindOrder("2026121300001").size(), 2);
    QCOMPARE(desk.orders.confirmed.size(), 2);
    QVERIFY(desk.orders.orders.isEmpty());  // each consignment named its own sub-order
    QCOMPARE(desk.deliveries.SuccessCount(), 2);

    // Listed again, neither is sent anything more.
    desk.orders.orders = {first, second};
    desk.Pass({{first, qq}, {second, secondProduct}});
    QCOMPARE(desk.mail.delivered.size(), 2);
    QCOMPARE(desk.deliveries.SuccessCount(), 2);
}

// The page pairs a known order number and order id with another buyer or title (misread or
// tampered): nothing goes to that buyer, the row says why, and the first buyer's goods stay.
// The same number with another order id is a sub-order of its own.
void ExactlyOnceTest::samePairWithAnotherBuyerOrTitleSendsNothing_data() {
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("title");
    QTest::newRow("another buyer") << "买家乙"
                                   << "QQ号";
    QTest::newRow("another title") << "买家甲"
                                   << "QQ号 特价";
}

void ExactlyOnceTest::samePairWithAnotherBuyerOrTitleSendsNothing() {
    QFETCH(QString, nick);
    QFETCH(QString, title);
    Desk desk;
    const ProductRecord qq = CountProduct("QQ号");
    ProductRecord other = CountProduct(title);
    desk.store.AddCountKeys("QQ号", {"qq-1", "qq-2", "qq-3"});
    desk.store.AddCountKeys("QQ号 特价", {"tj-1"});
    const OrderRecord a = SubOrder("QQ号", "88", "801", "买家甲");
    desk.Pass({{a, qq}});
    QCOMPARE(desk.mail.delivered.size(), 1);

    const OrderRecord b = SubOrder(title, "88", "801", nick);
    desk.deliveries.BeginPass();
    QCOMPARE(desk.deliveries.Deliver(b, title == "QQ号" ? qq : other), DeliveryResult::Conflict);
    QCOMPARE(desk.mail.delivered.size(), 1);
    QCOMPARE(desk.chat.sent.size(), 1);
    const JournalEntry row = desk.Entry(a);
    QCOMPARE(row.buyerNick, QStringLiteral("买家甲"));
    QCOMPARE(row.keys, QStringList{"qq-1"});
    QCOMPARE(row.status, status::kWaiting);
    QVERIFY(row.note.contains(nick) && row.note.contains(title));
    QVERIFY(row.HasProblem());
    QCOMPARE(desk.notices.told.size(), 1);
    QCOMPARE(desk.notices.told[0].event, SellerEvent::StepFailed);

    // Another order id under the same number is another sub-order: its own goods.
    const OrderRecord c = SubOrder(title, "88", "802", nick);
    desk.deliveries.BeginPass();
    QCOMPARE(desk.deliveries.Deliver(c, title == "QQ号" ? qq : other), DeliveryResult::Delivered);
    QCOMPARE(desk.mail.delivered.size(), 2);
    QCOMPARE(desk.mail.delivered.last().recipient, c.buyerEmail);
    QVERIFY(!desk.mail.delivered.last().body.contains("qq-1"));
}

// The mail server is down for one pass: the keys are kept, the order is consigned, and the
// cycle mails the buyer once the server is back, without anyone pressing a button; the order is
// counted once, when the mail went out.
void ExactlyOnceTest::failedMailIsSentOnceByTheCycle() {
    Desk desk;
    const ProductRecord p = CountProduct("QQ号");
    desk.store.AddCountKeys("QQ号", {"qq-1"});
    const OrderRecord order = SubOrder("QQ号", "90", "901", "b");
    desk.orders.orders = {order};
    desk.controls.SetTicked("选择框_发千牛消息开关", false);  // the mail is the buyer's only news
    desk.mail.refusal = QStringLiteral("连接SMTP服务器失败");
    desk.Pass({{order, p}});
    QVERIFY(desk.mail.delivered.isEmpty());
    QCOMPARE(desk.orders.confirmed.size(), 1);
    JournalEntry e = desk.Entry(order);
    QCOMPARE(e.status, status::kRetry);
    QCOMPARE(e.nextTry, desk.clock.Now().toSecsSinceEpoch() + 60);
    QCOMPARE(desk.deliveries.SuccessCount(), 0);

    // Not yet its time: nothing is tried.
    desk.mail.refusal.clear();
    desk.clock.Advance(30 * 1000);
    QCOMPARE(desk.Pass({}).retried, 0);
    QVERIFY(desk.mail.delivered.isEmpty());

    desk.clock.Advance(60 * 1000);
    QCOMPARE(desk.Pass({}).retried, 1);
    QCOMPARE(desk.mail.delivered.size(), 1);
    QCOMPARE(desk.mail.delivered[0].body, "qq-1\r\n" + LongSignature());
    QCOMPARE(desk.orders.confirmed.size(), 1);  // the consignment is not asked again
    e = desk.Entry(order);
    QCOMPARE(e.status, status::kDone);
    QCOMPARE(e.mail.state, step::kSent);
    QCOMPARE(desk.deliveries.SuccessCount(), 1);
    QCOMPARE(desk.controls.Text("标签_总金额"), QStringLiteral("10"));

    const QList<StepAttempt> history = desk.store.journal.History(e.id);
    QStringList mails;
    for (const StepAttempt& a : history) {
        if (a.step == stepname::kMail)
            mails.append(a.outcome.state);
    }
    QCOMPARE(mails, (QStringList{step::kFailed, step::kSent}));

    desk.clock.Advance(3600 * 1000);
    desk.Pass({});
    QCOMPARE(desk.mail.delivered.size(), 1);
    QCOMPARE(desk.deliveries.SuccessCount(), 1);
}

// A step that keeps failing is tried after 1, 5, 15 and 60 minutes and then every 6 hours; after
// a day the sub-order waits for the seller, who is told once.
void ExactlyOnceTest::stepsFailingForADayWaitForTheSeller() {
    Desk desk;
    const ProductRecord p = MakeProduct("软件", method::kDirectDownload);
    const OrderRecord order = SubOrder("软件", "91", "911", "b");
    desk.chat.notTyped = QStringLiteral("没有找到千牛聊天窗口");
    desk.Pass({{order, p}});
    const qint64 start = desk.clock.Now().toSecsSinceEpoch();
    QList<qint64> pauses;
    for (int i = 0; i < 20 && desk.Entry(order).status == status::kRetry; ++i) {
        const JournalEntry e = desk.Entry(order);
        pauses.append(e.nextTry - desk.clock.Now().toSecsSinceEpoch());
        desk.clock.Advance((e.nextTry - desk.clock.Now().toSecsSinceEpoch()) * 1000);
        desk.Pass({});
    }
    QCOMPARE(pauses.mid(0, 5), (QList<qint64>{60, 300, 900, 3600, 21600}));
    const JournalEntry e = desk.Entry(order);
    QCOMPARE(e.status, status::kWaiting);
    QVERIFY(desk.clock.Now().toSecsSinceEpoch() - start >= 24 * 3600);
    QVERIFY(e.HasProblem());
    QCOMPARE(desk.mail.delivered.size(), 1);  // the mail went at once and never again
    QCOMPARE(desk.notices.told.size(), 1);
    QCOMPARE(desk.notices.told[0].event, SellerEvent::StepFailed);
    QVERIFY(desk.notices.told[0].text.contains("91"));

    // Waiting, it is left alone by the cycle; the seller's button still sends it.
    const int chats = int(desk.chat.sent.size());
    desk.clock.Advance(24 * 3600 * 1000);
    desk.Pass({});
    QCOMPARE(desk.chat.sent.size(), chats);
    desk.chat.notTyped.clear();
    desk.deliveries.ResendChat(e.id);
    QCOMPARE(desk.Entry(order).status, status::kDone);
}

// Taobao refuses the consignment, so the order stays listed for four passes: it is mailed,
// chatted and counted once; only its consignment is asked for again at every pass.
void ExactlyOnceTest::refusedConsignmentIsAskedAgainAloneWhileListed() {
    Desk desk;
    const ProductRecord p = MakeProduct("软件", method::kDirectDownload);
    const OrderRecord order = SubOrder("软件", "92", "921", "b");
    desk.orders.orders = {order};
    desk.orders.refused = {"92"};
    for (int pass = 0; pass < 4; ++pass)
        desk.Pass({{order, p}});
    QCOMPARE(desk.mail.delivered.size(), 1);
    QCOMPARE(desk.chat.sent.size(), 1);
    QCOMPARE(desk.orders.confirmed.size(), 4);
    QCOMPARE(desk.deliveries.SuccessCount(), 1);
    QCOMPARE(desk.controls.Text("标签_成功次数"), QStringLiteral("1"));
    QCOMPARE(desk.controls.Text("标签_总金额"), QStringLiteral("10"));
    const JournalEntry e = desk.Entry(order);
    QCOMPARE(e.attempts, 4);
    QVERIFY(e.HasProblem());  // still listed after a consignment: Taobao did not take it
}

// The program ended after the keys were taken and the row written, before any step ran: at the
// next start the cycle runs the steps, with the same keys, even if the order has left the list.
void ExactlyOnceTest::unfinishedStepsRunAtTheNextStart() {
    Desk desk;
    const ProductRecord p = CountProduct("QQ号");
    desk.store.AddCountKeys("QQ号", {"qq-1", "qq-2"});
    const OrderRecord order = SubOrder("QQ号", "93", "931", "b");
    // What the program that ended left: its keys taken and its row written, no step run.
    JournalEntry started;
    started.orderNumber = order.orderNumber;
    started.orderId = order.orderId;
    started.buyerNick = order.buyerNick;
    started.buyerEmail = order.buyerEmail;
    started.itemTitle = started.productTitle = order.itemTitle;
    started.method = method::kDirectCount;
    started.keysOwed = 1;
    started.remoteRow = {step::kNone, {}};
    started.attempts = 1;
    QVERIFY(desk.store.journal.Start(
        started, KeyRequest{KeyRequest::Kind::CountKeys, "QQ号", {}, 1}, [](JournalEntry& e) {
            e.keysText = e.keys.join("\r\n") + "\r\n";
            e.mailTo = e.buyerEmail;
            e.mailBody = e.keysText;
        }));

    QCOMPARE(desk.deliveries.ResumeInterrupted(), 0);
    desk.Pass({});
    QCOMPARE(desk.mail.delivered.size(), 1);
    QCOMPARE(desk.mail.delivered[0].body, QStringLiteral("qq-1\r\n"));
    QCOMPARE(desk.orders.confirmed, QStringList{"93"});
    QCOMPARE(desk.store.Unused(table::kCountKeys), 1);
    desk.Pass({{order, p}});
    QCOMPARE(desk.mail.delivered.size(), 1);
    QCOMPARE(desk.Entry(order).status, status::kDone);
}

// The program ended after the journal said "sending" and before the server's answer: the mail
// may have arrived. It is not sent again by itself; it waits for the seller, who is told.
void ExactlyOnceTest::mailPastItsPointOfNoReturnIsNotSentAgain() {
    Desk desk;
    const ProductRecord p = CountProduct("QQ号");
    desk.store.AddCountKeys("QQ号", {"qq-1"});
    const OrderRecord order = SubOrder("QQ号", "94", "941", "b");
    desk.Pass({{order, p}});
    QCOMPARE(desk.mail.delivered.size(), 1);
    desk.mail.delivered.clear();
    // The row as a program killed right after the claim leaves it.
    QSqlQuery back(desk.store.store.Database());
    QVERIFY(back.exec("update \"发货记录\" set \"邮件\" = 'sending', \"状态\" = 'open'"));

    QCOMPARE(desk.deliveries.ResumeInterrupted(), 1);
    JournalEntry e = desk.Entry(order);
    QCOMPARE(e.mail.state, step::kUnknown);
    QCOMPARE(e.status, status::kWaiting);
    QVERIFY(e.HasProblem());
    QCOMPARE(desk.notices.told.size(), 1);
    desk.clock.Advance(3600 * 1000);
    desk.Pass({{order, p}});
    QVERIFY(desk.mail.delivered.isEmpty());

    // The seller asked the buyer and sends it again by hand.
    e = *desk.deliveries.ResendMail(e.id);
    QCOMPARE(desk.mail.delivered.size(), 1);
    QCOMPARE(e.mail.state, step::kSent);
    QCOMPARE(e.status, status::kDone);
}

// A second program on the same store file (no folder lock between them), its delivery of the
// same order run in the middle of the first's: the keys are taken once, the mail and the chat
// go once.
void ExactlyOnceTest::secondProgramOnTheSameStoreSendsNothingTwice() {
    Desk desk;
    const ProductRecord p = CountProduct("QQ号");
    desk.store.AddCountKeys("QQ号", {"qq-1", "qq-2", "qq-3"});
    const OrderRecord order = SubOrder("QQ号", "95", "951", "b");

    LocalStore otherStore(&desk.clock);
    QVERIFY(otherStore.Open(desk.store.Dir()));
    DeliveryJournal otherJournal(otherStore);
    FakeMail otherMail;
    FakeChat otherChat;
    Deliveries other({desk.controls, desk.clock, desk.dialogs, desk.orders, otherJournal,
                      desk.views, otherMail, otherChat, desk.store.Dir(), nullptr});

    bool ran = false;
    desk.clock.onDelay = [&](int) {
        if (ran)
            return;
        ran = true;
        other.BeginPass();
        other.Deliver(order, p);
    };
    desk.deliveries.BeginPass();
    desk.deliveries.Deliver(order, p);
    QVERIFY(ran);

    QCOMPARE(desk.mail.delivered.size() + otherMail.delivered.size(), 1);
    QCOMPARE(desk.chat.sent.size() + otherChat.sent.size(), 1);
    QCOMPARE(desk.store.UsedBy(table::kCountKeys, "b"), QStringList{"qq-1"});
    QCOMPARE(desk.store.journal.FindOrder("95").size(), 1);
}

QTEST_GUILESS_MAIN(ExactlyOnceTest)
#include "ExactlyOnceTest.moc"
