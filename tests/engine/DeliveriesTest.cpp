#include <QSqlQuery>
#include <QtTest>

#include "EngineFakes.h"
#include "engine/Deliveries.h"
#include "engine/DeliveryMethod.h"
#include "engine/KeyFile.h"
#include "engine/Signatures.h"
#include "store/StoreSchema.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"
#include "text/Gbk.h"
#include "text/TextRules.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

// One delivery at a time over fakes and a real store file, whose folder is the data folder.
struct Desk : FakePeers {
    Deliveries deliveries{Peers()};

    Desk() {
        SetDefaultSettings(controls);
        QVERIFY(store.Opened());
    }
    void Switches(bool mailOn, bool shipOn, bool chatOn) {
        controls.SetTicked(QStringLiteral("选择框_发送邮件开关"), mailOn);
        controls.SetTicked(QStringLiteral("选择框_淘宝发货开关"), shipOn);
        controls.SetTicked(QStringLiteral("选择框_发千牛消息开关"), chatOn);
    }
    QString Body() const { return mail.sent.isEmpty() ? QString() : mail.sent.last().body; }
};

const QString kCrLf = QStringLiteral("\r\n");

// A product whose mail body is just the two key placeholders.
ProductRecord KeyProduct(const QString& method) {
    ProductRecord p = MakeProduct(QStringLiteral("会员卡"), method);
    p.setField(ProductRecord::MailBody, QStringLiteral("{email_kami}{email_Q}"));
    return p;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class DeliveriesTest : public QObject {
    Q_OBJECT
  private slots:
    void keysText_data();
    void keysText();
    void noKeyTakenWhenCardSwitchOff_data();
    void noKeyTakenWhenCardSwitchOff();
    void switchesAndWaits_data();
    void switchesAndWaits();
    void mailChatAndCountersCarryTheFilledTexts();
    void counters_data();
    void counters();
    void noSendingMailboxStillWaitsAndGoesOn();
    void largeCountDeliveryWritesKeyFile_data();
    void largeCountDeliveryWritesKeyFile();
    void keyFileNameStaysInDataFolder_data();
    void keyFileNameStaysInDataFolder();
    void keyFileKeepsCharactersGbkLacks();
    void hugeOwedCountStaysBounded();
    void storeFailureSendsNothing();
    void shortStockWaitsThenGoesOutWhole();
    void noOwedKeyTakenWithKeySwitchOff();
    void orderWithoutNumberIsNotDelivered();
    void stepOutcomesAreJournaled_data();
    void stepOutcomesAreJournaled();
    void sellerButtonsNeverTakeMoreThanOwed();
    void planTakesAndSendsNothing();
    void buttonsLeaveTheRowADeliveryWorksOn();
};

void DeliveriesTest::keysText_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QStringList>("stock");  // "period|key" for card keys, "key" for count keys
    QTest::addColumn<QString>("keysText");
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("waits");  // keys still owed: nothing is sent yet

    const QString count = method::kDirectCount, card = method::kCardKeyWithPeriod,
                  multi = method::kMultiSpecCardKeys;
    // Tiers of every product: (1, value 1) and (10, value 3) for count keys / period "30";
    // (25, "90") as the next card tier.
    QTest::newRow("count: quantity times tier value")
        << count << "10.00" << 2 << QStringList{"k1", "k2", "k3", "k4", "k5", "k6", "k7"}
        << "k1\r\nk2\r\nk3\r\nk4\r\nk5\r\nk6\r\n"
        << 1 << false;
    QTest::newRow("count: five owed, three left")
        << count << "1" << 5 << QStringList{"k1", "k2", "k3"} << "k1\r\nk2\r\nk3\r\n\r\n\r\n"
        << 0 << true;
    QTest::newRow("count: nothing owed")
        << count << "1" << 0 << QStringList{"k1"} << "" << 1 << false;
    QTest::newRow("card: one key whatever the quantity")
        << card << "10" << 3 << QStringList{"30|K-1", "30|K-2", "90|K-9"} << "K-9；有效期：90；\r\n"
        << 2 << false;
    QTest::newRow("card: amount below every tier takes tier 1")
        << card << "0.50" << 1 << QStringList{"7|K-7", "30|K-1"} << "K-7；有效期：7；\r\n"
        << 1 << false;
    QTest::newRow("card: none of the period left")
        << card << "10" << 1 << QStringList{"90|K-9"} << "；有效期：30；\r\n"
        << 1 << true;
    QTest::newRow("multi: a key per unit, unit price as shown")
        << multi << "10.00" << 3 << QStringList{"30|K-1", "30|K-2", "30|K-3", "30|K-4", "30|K-5"}
        << "K-1；单价：10.00；有效期：30；\r\nK-2；单价：10.00；有效期：30；\r\n"
           "K-3；单价：10.00；有效期：30；\r\n"
        << 2 << false;
    QTest::newRow("multi: cents match the integer tier")
        << multi << "25.50" << 1 << QStringList{"30|K-1", "90|K-9"}
        << "K-9；单价：25.50；有效期：90；\r\n"
        << 1 << false;
    QTest::newRow("multi: stock runs out")
        << multi << "10.00" << 2 << QStringList{"30|K-1"}
        << "K-1；单价：10.00；有效期：30；\r\n；单价：10.00；有效期：30；\r\n"
        << 0 << true;
    QTest::newRow("multi: quantity 0")
        << multi << "10.00" << 0 << QStringList{"30|K-1"} << "" << 1 << false;
}

void DeliveriesTest::keysText() {
    QFETCH(QString, method);
    QFETCH(QString, unitPrice);
    QFETCH(int, quantity);
    QFETCH(QStringList, stock);
    QFETCH(QString, keysText);
    QFETCH(int, left);
    QFETCH(bool, waits);
    Desk desk;
    ProductRecord p = KeyProduct(method);
    const bool isCount = method == method::kDirectCount;
    p.setField(ProductRecord::LowestValue, isCount ? QStringLiteral("1") : QStringLiteral("7"));
    p.setField(ProductRecord::Price2, QStringLiteral("10"));
    p.setField(ProductRecord::Price2 + 1, isCount ? QStringLiteral("3") : QStringLiteral("30"));
    p.setField(ProductRecord::Price2 + 2, QStringLiteral("25"));
    p.setField(ProductRecord::Price2 + 3, isCount ? QString() : QStringLiteral("90"));
    for (const QString& s : stock) {
        if (isCount)
            desk.store.AddCountKeys(p.title(), {s});
        else
            desk.store.AddCardKeys(p.title(), s.section('|', 0, 0), {s.section('|', 1)});
    }
    // Another product's keys are never taken.
    desk.store.AddCountKeys(QStringLiteral("别的"), {"x"});
    desk.store.AddCardKeys(QStringLiteral("别的"), QStringLiteral("30"), {"y"});
    const OrderRecord order = MakeOrder(p.title(), "1001", "买家", unitPrice, quantity);
    QCOMPARE(desk.deliveries.Deliver(order, p),
             waits ? DeliveryResult::Short : DeliveryResult::Delivered);

    // Short of keys, nothing goes out: neither an empty key nor a consignment.
    QCOMPARE(desk.Body(), waits ? QString() : keysText + LongSignature());
    QCOMPARE(desk.orders.confirmed.size(), waits ? 0 : 1);
    const QString table = isCount ? table::kCountKeys : table::kCardKeys;
    QCOMPARE(desk.store.Unused(table), left + 1);
    for (const QString& k : desk.store.Keys(table))
        QCOMPARE(k.section('|', 2), k.section('|', 1, 1) == kUsed ? QStringLiteral("买家") : "");
    QCOMPARE(isCount ? desk.views.countViewRefreshes : desk.views.cardViewRefreshes, 1);

    // The journal keeps what the buyer got; the order listed again is sent nothing more.
    const JournalEntry entry = *desk.store.journal.Find("1001", order.orderId);
    QCOMPARE(entry.keysText, keysText);
    QCOMPARE(entry.status, waits ? status::kShort : status::kDone);
    desk.deliveries.BeginPass();
    QCOMPARE(desk.deliveries.Deliver(order, p),
             waits ? DeliveryResult::Short : DeliveryResult::Listed);
    QCOMPARE(desk.mail.sent.size(), waits ? 0 : 1);
    QCOMPARE(desk.store.Unused(table), left + 1);
}

void DeliveriesTest::noKeyTakenWhenCardSwitchOff_data() {
    QTest::addColumn<QString>("method");
    QTest::newRow("count") << method::kDirectCount;
    QTest::newRow("card") << method::kCardKeyWithPeriod;
    QTest::newRow("multi") << method::kMultiSpecCardKeys;
}

void DeliveriesTest::noKeyTakenWhenCardSwitchOff() {
    QFETCH(QString, method);
    Desk desk;
    desk.controls.SetTicked(QStringLiteral("选择框_发卡开关"), false);
    desk.controls.SetTicked(QStringLiteral("选择框_量大生附件"), false);
    ProductRecord p = KeyProduct(method);
    desk.store.AddCountKeys(p.title(), {"k1"});
    desk.store.AddCardKeys(p.title(), "1", {"c1"});
    desk.deliveries.Deliver(MakeOrder(p.title(), "1", "b", "1", 2), p);
    QCOMPARE(desk.Body(), LongSignature());
    QCOMPARE(desk.store.Unused(table::kCountKeys) + desk.store.Unused(table::kCardKeys), 2);
    QCOMPARE(desk.deliveries.SuccessCount(), 1);
}

void DeliveriesTest::switchesAndWaits_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("mailOn");
    QTest::addColumn<bool>("shipOn");
    QTest::addColumn<bool>("chatOn");
    QTest::addColumn<QList<int>>("delays");

    const QList<QString> fiveSecondChat{method::kDirectDownload, method::kDirectCount,
                                        method::kTimedAccount, method::kCountedOrder};
    for (const QString& m : fiveSecondChat) {
        QTest::addRow("%s all on", qPrintable(m))
            << m << true << true << true << QList<int>{2000, 2000, 5000};
        QTest::addRow("%s all off", qPrintable(m)) << m << false << false << false << QList<int>{};
    }
    for (const QString& m : {method::kCardKeyWithPeriod, method::kMultiSpecCardKeys})
        QTest::addRow("%s all on", qPrintable(m))
            << m << true << true << true << QList<int>{2000, 2000, 1000};
    QTest::newRow("only consignment")
        << method::kDirectDownload << false << true << false << QList<int>{2000};
    QTest::newRow("only chat") << method::kDirectDownload << false << false << true
                               << QList<int>{5000};
}

void DeliveriesTest::switchesAndWaits() {
    QFETCH(QString, method);
    QFETCH(bool, mailOn);
    QFETCH(bool, shipOn);
    QFETCH(bool, chatOn);
    QFETCH(QList<int>, delays);
    Desk desk;
    desk.Switches(mailOn, shipOn, chatOn);
    const ProductRecord p = KeyProduct(method);
    desk.store.AddCountKeys(p.title(), {"k1"});
    desk.store.AddCardKeys(p.title(), "1", {"c1"});
    const OrderRecord order = MakeOrder(p.title(), "77", "b", "24", 1);
    desk.orders.orders = {order};
    desk.deliveries.Deliver(order, p);
    QCOMPARE(desk.mail.sent.size(), mailOn ? 1 : 0);
    QCOMPARE(desk.orders.confirmed, shipOn ? QStringList{"77"} : QStringList{});
    QCOMPARE(desk.chat.sent.size(), chatOn ? 1 : 0);
    QCOMPARE(desk.clock.delays, delays);
    // The counters count an order whose goods reached the buyer, by mail or by chat.
    const bool reached = mailOn || chatOn;
    QCOMPARE(desk.controls.Text(QStringLiteral("标签_成功次数")), reached ? "1" : "0");
    QCOMPARE(desk.controls.Text(QStringLiteral("标签_总金额")), reached ? "24" : "0");
}

void DeliveriesTest::mailChatAndCountersCarryTheFilledTexts() {
    Desk desk;
    desk.controls.SetText(QStringLiteral("编辑框_卖家旺旺"), QStringLiteral(" 小店　掌柜 "));
    desk.controls.SetText(QStringLiteral("编辑框_发件箱延时"), QStringLiteral("3000"));
    ProductRecord p = MakeProduct(QStringLiteral("软件"), method::kDirectDownload);
    p.setField(ProductRecord::Download, QStringLiteral("http://dl.example.com/a.zip"));
    p.setField(ProductRecord::Attachment, QStringLiteral("说明.txt"));
    p.setField(ProductRecord::ChatTemplate, QStringLiteral("{niu_buyWang}，下载：{niu_xiazai}"));
    p.setField(ProductRecord::MailSubject, QStringLiteral("订单{title_bianhao}"));
    p.setField(ProductRecord::MailBody,
               QStringLiteral("{email_canpin} {email_xiazai}{email_kami} {email_myWang}"));
    const OrderRecord order = MakeOrder(p.title(), "555", QStringLiteral("买 家"));
    desk.deliveries.Deliver(order, p);

    QCOMPARE(desk.mail.sent.size(), 1);
    const DeliveryMail& m = desk.mail.sent[0];
    QCOMPARE(m.subject, QStringLiteral("订单555"));
    QCOMPARE(m.body,
             QStringLiteral("软件 http://dl.example.com/a.zip  小店　掌柜 ") + LongSignature());
    QCOMPARE(m.recipient, order.buyerEmail);
    QCOMPARE(m.attachmentName, QStringLiteral("说明.txt"));
    // A relative attachment name is a file of the data folder.
    QCOMPARE(m.attachmentFile, QDir(desk.store.Dir()).filePath(QStringLiteral("说明.txt")));
    QCOMPARE(m.replyWait, QStringLiteral("3000"));
    QCOMPARE(m.from.address, QStringLiteral("shop@example.com"));

    QCOMPARE(desk.chat.sent.size(), 1);
    const FakeChat::Message& c = desk.chat.sent[0];
    QCOMPARE(c.seller, QStringLiteral("小店掌柜"));
    QCOMPARE(c.buyer, QStringLiteral("买家"));
    QCOMPARE(c.text, "\r\n\r\n" + QStringLiteral("买 家，下载：http://dl.example.com/a.zip") +
                         ShortSignature());
    QCOMPARE(c.path, QStringLiteral("C:/Qianniu/WWcmd.exe"));

    QVERIFY(LongSignature().startsWith("\r\n\r\n") && ShortSignature().startsWith("\r\n\r\n"));
    QVERIFY(FitsGbk(LongSignature()) && FitsGbk(ShortSignature()));
    QCOMPARE(LongSignature().count("\r\n"), 2);
    QCOMPARE(ShortSignature().count("\r\n"), 2);
}

void DeliveriesTest::counters_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("amountsPaid");  // unit prices of quantity 1
    QTest::addColumn<QString>("after");
    QTest::newRow("100 + 24") << "100" << QStringList{"24"} << "124";
    QTest::newRow("24 and 5") << "0" << QStringList{"24", "5.90"} << "29";
    QTest::newRow("unreadable label reads 0") << "abc" << QStringList{"7"} << "7";
}

void DeliveriesTest::counters() {
    QFETCH(QString, before);
    QFETCH(QStringList, amountsPaid);
    QFETCH(QString, after);
    Desk desk;
    desk.Switches(true, false, false);
    desk.controls.SetText(QStringLiteral("标签_总金额"), before);
    const ProductRecord p = MakeProduct("A", method::kDirectDownload);
    int number = 0;
    for (const QString& price : amountsPaid) {
        const OrderRecord order = MakeOrder("A", QString::number(++number), "b", price, 1);
        desk.deliveries.Deliver(order, p);
        // Listed again, it is counted no more.
        desk.deliveries.BeginPass();
        desk.deliveries.Deliver(order, p);
    }
    QCOMPARE(desk.controls.Text(QStringLiteral("标签_总金额")), after);
    QCOMPARE(desk.controls.Text(QStringLiteral("标签_成功次数")),
             QString::number(amountsPaid.size()));
}

void DeliveriesTest::noSendingMailboxStillWaitsAndGoesOn() {
    Desk desk;
    desk.mail.hasMailbox = false;
    const ProductRecord p = MakeProduct("A", method::kDirectDownload);
    const OrderRecord order = MakeOrder("A", "9", "b");
    desk.orders.orders = {order};
    desk.deliveries.Deliver(order, p);
    QVERIFY(desk.mail.sent.isEmpty());
    QCOMPARE(desk.orders.confirmed, QStringList{"9"});
    QCOMPARE(desk.clock.delays, (QList<int>{2000, 2000, 5000}));
}

void DeliveriesTest::largeCountDeliveryWritesKeyFile_data() {
    QTest::addColumn<int>("owed");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<bool>("attachSwitch");
    QTest::addColumn<bool>("cardSwitch");
    QTest::addColumn<bool>("large");
    QTest::newRow("exactly the threshold") << 100 << "100" << true << true << true;
    QTest::newRow("one fewer") << 99 << "100" << true << true << false;
    QTest::newRow("blanks around the threshold") << 100 << " 100 " << true << true << true;
    QTest::newRow("letters make every delivery large") << 0 << "abc" << true << true << true;
    QTest::newRow("attachment switch off") << 500 << "100" << false << true << false;
    QTest::newRow("card switch off, threshold 0") << 5 << "0" << true << false << true;
}

void DeliveriesTest::largeCountDeliveryWritesKeyFile() {
    QFETCH(int, owed);
    QFETCH(QString, threshold);
    QFETCH(bool, attachSwitch);
    QFETCH(bool, cardSwitch);
    QFETCH(bool, large);
    Desk desk;
    desk.controls.SetText(QStringLiteral("编辑框_量大生附件"), threshold);
    desk.controls.SetTicked(QStringLiteral("选择框_量大生附件"), attachSwitch);
    desk.controls.SetTicked(QStringLiteral("选择框_发卡开关"), cardSwitch);
    ProductRecord p = KeyProduct(method::kDirectCount);
    p.setField(ProductRecord::Attachment, QStringLiteral("卡密.txt"));
    QStringList stock;
    for (int i = 0; i < owed; ++i)
        stock.append(QStringLiteral("卡%1").arg(i));
    desk.store.AddCountKeys(p.title(), stock);
    const OrderRecord order = MakeOrder(p.title(), "2024", QStringLiteral("买家"), "1", owed);
    const QString keyFile = desk.store.dir.filePath(QStringLiteral("2024-买家.txt"));
    QCOMPARE(desk.deliveries.KeyFilePath(order), keyFile);

    desk.deliveries.Deliver(order, p);
    QCOMPARE(desk.mail.sent.size(), 1);
    const DeliveryMail& m = desk.mail.sent[0];
    QCOMPARE(m.attachmentName, QStringLiteral("卡密.txt"));
    QCOMPARE(QFileInfo::exists(keyFile), large);
    if (!large) {
        QCOMPARE(m.attachmentFile, desk.store.dir.filePath(QStringLiteral("卡密.txt")));
        return;
    }
    QCOMPARE(m.attachmentFile, keyFile);
    QString expected;
    if (cardSwitch) {
        for (const QString& k : stock)
            expected += k + kCrLf;
    }
    QCOMPARE(ReadFile(keyFile), EncodeGbk(expected));

    // The order stayed on the page: none taken anew, nothing mailed again.
    if (cardSwitch && owed > 0) {
        desk.store.AddCountKeys(p.title(), {QStringLiteral("新")});
        desk.deliveries.BeginPass();
        desk.deliveries.Deliver(order, p);
        QCOMPARE(ReadFile(keyFile), EncodeGbk(expected));
        QCOMPARE(desk.mail.sent.size(), 1);
        QCOMPARE(desk.store.Unused(table::kCountKeys), 1);
    }
}

void DeliveriesTest::keyFileNameStaysInDataFolder_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "123"
                           << "abc"
                           << "123-abc.txt";
    QTest::newRow("Chinese nick") << "123"
                                  << "买家小王"
                                  << "123-买家小王.txt";
    QTest::newRow("parent folder in nick") << "1"
                                           << "../../evil"
                                           << "1-.._.._evil.txt";
    QTest::newRow("backslash and drive") << "C:\\x"
                                         << "a\\b"
                                         << "C__x-a_b.txt";
    QTest::newRow("Windows reserved characters") << "1"
                                                 << "a*b?c\"d<e>f|g"
                                                 << "1-a_b_c_d_e_f_g.txt";
    QTest::newRow("control character") << "1" << QString("a\tb\nc") << "1-a_b_c.txt";
}

void DeliveriesTest::keyFileNameStaysInDataFolder() {
    QFETCH(QString, number);
    QFETCH(QString, nick);
    QFETCH(QString, name);
    QCOMPARE(KeyFileName(number, nick), name);
    Desk desk;
    const QString path = desk.deliveries.KeyFilePath(MakeOrder("A", number, nick));
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(desk.store.Dir()).absolutePath());
}

void DeliveriesTest::keyFileKeepsCharactersGbkLacks() {
    QTemporaryDir dir;
    const QString path = dir.filePath("k.txt");
    QVERIFY(WriteKeyFile(path, QStringLiteral("键-1\r\n")));
    QCOMPARE(ReadFile(path), EncodeGbk(QStringLiteral("键-1\r\n")));
    const QString emoji = QStringLiteral("卡-😀\r\n");
    QVERIFY(WriteKeyFile(path, emoji));
    QCOMPARE(ReadFile(path), QByteArray("\xEF\xBB\xBF") + emoji.toUtf8());
}

void DeliveriesTest::hugeOwedCountStaysBounded() {
    Desk desk;
    desk.controls.SetTicked(QStringLiteral("选择框_量大生附件"), false);
    ProductRecord p = KeyProduct(method::kDirectCount);
    p.setField(ProductRecord::LowestValue, QStringLiteral("999999999999"));
    desk.store.AddCountKeys(p.title(), {"k1", "k2"});
    const OrderRecord order = MakeOrder(p.title(), "1", "b", "1", 1000000);
    QCOMPARE(desk.deliveries.Deliver(order, p), DeliveryResult::Short);
    const QString text = desk.store.journal.Find("1", order.orderId)->keysText;
    QVERIFY(text.startsWith("k1\r\nk2\r\n\r\n"));
    QCOMPARE(text.count(kCrLf), 2 + 10000);  // taken keys, bounded empty lines
    QCOMPARE(desk.store.Unused(table::kCountKeys), 0);
}

// The store refuses the journal row: no key stays taken and nothing is sent or counted, so the
// order is delivered whole at the next pass.
void DeliveriesTest::storeFailureSendsNothing() {
    Desk desk;
    const ProductRecord p = KeyProduct(method::kDirectCount);
    desk.store.AddCountKeys(p.title(), {"k1", "k2"});
    QSqlQuery block(desk.store.store.Database());
    QVERIFY(
        block.exec("CREATE TRIGGER block BEFORE INSERT ON \"发货记录\" BEGIN SELECT "
                   "RAISE(ABORT, 'disk is full'); END"));
    const OrderRecord order = MakeOrder(p.title(), "501", "b", "1", 1);
    desk.orders.orders = {order};

    QCOMPARE(desk.deliveries.Deliver(order, p), DeliveryResult::StoreFailed);
    QVERIFY(desk.deliveries.LastStoreError().contains("disk is full"));
    QCOMPARE(desk.store.Unused(table::kCountKeys), 2);
    QVERIFY(desk.mail.sent.isEmpty());
    QVERIFY(desk.orders.confirmed.isEmpty());
    QVERIFY(desk.chat.sent.isEmpty());
    QCOMPARE(desk.deliveries.SuccessCount(), 0);
    QVERIFY(!desk.store.journal.Find("501", order.orderId));

    QVERIFY(block.exec("DROP TRIGGER block"));
    QCOMPARE(desk.deliveries.Deliver(order, p), DeliveryResult::Delivered);
    QCOMPARE(desk.Body(), "k1\r\n" + LongSignature());
    QCOMPARE(desk.store.UsedBy(table::kCountKeys, "b"), QStringList{"k1"});
}

// Five keys owed and two in stock: the two are kept for the buyer, nothing is sent and the
// order is not consigned, so the buyer cannot confirm receipt of nothing. Once the seller pastes
// more, the next pass that lists the order takes the three still owed (never more) and the
// delivery goes out whole, once.
void DeliveriesTest::shortStockWaitsThenGoesOutWhole() {
    Desk desk;
    const ProductRecord p = KeyProduct(method::kMultiSpecCardKeys);
    desk.store.AddCardKeys(p.title(), "1", {"A", "B"});
    const OrderRecord order = MakeOrder(p.title(), "77", "b", "1", 5);
    desk.orders.orders = {order};
    QCOMPARE(desk.deliveries.Deliver(order, p), DeliveryResult::Short);
    QVERIFY(desk.mail.sent.isEmpty() && desk.chat.sent.isEmpty() &&
            desk.orders.confirmed.isEmpty());
    JournalEntry entry = *desk.store.journal.Find("77", order.orderId);
    QCOMPARE(entry.keys, (QStringList{"A", "B"}));
    QCOMPARE(entry.status, status::kShort);
    QVERIFY(entry.HasProblem());
    QCOMPARE(desk.deliveries.SuccessCount(), 0);

    // Still none in stock: the next pass changes nothing.
    desk.deliveries.BeginPass();
    QCOMPARE(desk.deliveries.Deliver(order, p), DeliveryResult::Short);
    QVERIFY(desk.mail.sent.isEmpty());

    desk.store.AddCardKeys(p.title(), "1", {"C", "D", "E", "F"});
    desk.deliveries.BeginPass();
    QCOMPARE(desk.deliveries.Deliver(order, p), DeliveryResult::Completed);
    const QString line = QStringLiteral("；单价：1；有效期：1；\r\n");
    QCOMPARE(desk.mail.sent.size(), 1);
    QCOMPARE(desk.Body(),
             "A" + line + "B" + line + "C" + line + "D" + line + "E" + line + LongSignature());
    QCOMPARE(desk.orders.confirmed, QStringList{"77"});
    QCOMPARE(desk.chat.sent.size(), 1);
    QCOMPARE(desk.deliveries.SuccessCount(), 1);
    desk.deliveries.BeginPass();
    desk.deliveries.Deliver(order, p);
    QCOMPARE(desk.mail.sent.size(), 1);
    QCOMPARE(desk.store.UsedBy(table::kCardKeys, "b"), (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(desk.store.Unused(table::kCardKeys), 1);
    entry = *desk.store.journal.Find("77", order.orderId);
    QCOMPARE(entry.KeysMissing(), 0);
    QCOMPARE(entry.status, status::kDone);
}

// A sub-order short of keys that comes back while the key switch is off takes none, even with
// keys in stock.
void DeliveriesTest::noOwedKeyTakenWithKeySwitchOff() {
    Desk desk;
    const ProductRecord p = KeyProduct(method::kDirectCount);
    desk.store.AddCountKeys(p.title(), {"k1"});
    const OrderRecord order = MakeOrder(p.title(), "12", "b", "1", 3);
    QCOMPARE(desk.deliveries.Deliver(order, p), DeliveryResult::Short);
    desk.store.AddCountKeys(p.title(), {"k2", "k3"});
    desk.controls.SetTicked(QStringLiteral("选择框_发卡开关"), false);
    desk.deliveries.BeginPass();
    QCOMPARE(desk.deliveries.Deliver(order, p), DeliveryResult::Short);
    desk.deliveries.BeginPass();
    QCOMPARE(desk.deliveries.RunDue().shortOfKeys, 1);
    QCOMPARE(desk.store.Unused(table::kCountKeys), 2);
    QCOMPARE(desk.store.journal.Find("12", order.orderId)->keys, QStringList{"k1"});
    QVERIFY(desk.mail.sent.isEmpty());
}

void DeliveriesTest::orderWithoutNumberIsNotDelivered() {
    Desk desk;
    const ProductRecord p = KeyProduct(method::kDirectCount);
    desk.store.AddCountKeys(p.title(), {"k1"});
    QCOMPARE(desk.deliveries.Deliver(MakeOrder(p.title(), "", "b", "1", 1), p),
             DeliveryResult::NoOrderNumber);
    QVERIFY(desk.mail.sent.isEmpty() && desk.chat.sent.isEmpty() &&
            desk.orders.confirmed.isEmpty());
    QCOMPARE(desk.store.Unused(table::kCountKeys), 1);
    QCOMPARE(desk.store.journal.Count({}), 0);
}

void DeliveriesTest::stepOutcomesAreJournaled_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("consignment");
    QTest::addColumn<QString>("chat");
    QTest::addColumn<QString>("detail");  // found in the failing step's detail
    QTest::addColumn<bool>("problem");
    QTest::newRow("all went") << ""
                              << "sent"
                              << "sent"
                              << "typed"
                              << "发货成功" << false;
    QTest::newRow("mail refused") << "mail"
                                  << "failed"
                                  << "sent"
                                  << "typed"
                                  << "550 no such user" << true;
    QTest::newRow("no sending mailbox") << "mailbox"
                                        << "no-mailbox"
                                        << "sent"
                                        << "typed"
                                        << "" << true;
    QTest::newRow("consignment unanswered") << "consignment"
                                            << "sent"
                                            << "failed"
                                            << "typed"
                                            << "读取超时" << true;
    QTest::newRow("consignment refused") << "refused"
                                         << "sent"
                                         << "refused"
                                         << "typed"
                                         << "该订单不能发货" << true;
    QTest::newRow("chat not typed") << "chat"
                                    << "sent"
                                    << "sent"
                                    << "failed"
                                    << "没有找到千牛" << true;
    QTest::newRow("switches off") << "off"
                                  << "off"
                                  << "off"
                                  << "off"
                                  << "" << false;
}

void DeliveriesTest::stepOutcomesAreJournaled() {
    QFETCH(QString, fault);
    QFETCH(QString, mail);
    QFETCH(QString, consignment);
    QFETCH(QString, chat);
    QFETCH(QString, detail);
    QFETCH(bool, problem);
    Desk desk;
    if (fault == "mail")
        desk.mail.refusal = "550 no such user";
    if (fault == "mailbox")
        desk.mail.hasMailbox = false;
    if (fault == "consignment")
        desk.orders.unanswered = true;
    if (fault == "refused")
        desk.orders.refused = {"9"};
    if (fault == "chat")
        desk.chat.notTyped = "没有找到千牛的WWcmd.exe";
    if (fault == "off")
        desk.Switches(false, false, false);
    const ProductRecord p = MakeProduct("A", method::kDirectDownload);
    const OrderRecord order = MakeOrder("A", "9", "b");
    desk.orders.orders = {order};
    desk.deliveries.Deliver(order, p);

    const JournalEntry e = *desk.store.journal.Find("9", order.orderId);
    QCOMPARE(e.mail.state, mail);
    QCOMPARE(e.consignment.state, consignment);
    QCOMPARE(e.chat.state, chat);
    QCOMPARE(e.remoteRow.state, step::kNone);
    const QString details = e.mail.detail + e.consignment.detail + e.chat.detail;
    QVERIFY2(details.contains(detail), qPrintable(details));
    QCOMPARE(e.HasProblem(), problem);
    QCOMPARE(e.attempts, 1);
    // Mail and chat failures are tried again later; the consignment while the order is listed.
    const bool retried = fault == "mail" || fault == "mailbox" || fault == "chat";
    QCOMPARE(e.status, retried ? status::kRetry : status::kDone);
    QCOMPARE(e.counted, mail == "sent" || chat == "typed");
    QCOMPARE(e.firstDelivered, QStringLiteral("2014-11-14 04:34:42"));
    if (mail == "sent" || mail == "failed") {
        QCOMPARE(e.mailTo, order.buyerEmail);
        QCOMPARE(e.mailBody, LongSignature());
    }
}

// The journal page's buttons: mail again (to another address, which does not replace where the
// delivery mail went), chat again, and the keys still owed; none of them takes a key the order
// already has.
void DeliveriesTest::sellerButtonsNeverTakeMoreThanOwed() {
    Desk desk;
    const ProductRecord p = KeyProduct(method::kDirectCount);
    desk.store.AddCountKeys(p.title(), {"k1"});
    const OrderRecord order = MakeOrder(p.title(), "31", "b", "1", 2);
    QCOMPARE(desk.deliveries.Deliver(order, p), DeliveryResult::Short);
    const qint64 id = desk.store.journal.Find("31", order.orderId)->id;

    // Nothing in stock: no key, no mail.
    desk.deliveries.DeliverMissingKeys(id);
    QVERIFY(desk.mail.sent.isEmpty());
    desk.store.AddCountKeys(p.title(), {"k2", "k3"});
    std::optional<JournalEntry> e = desk.deliveries.DeliverMissingKeys(id);
    QCOMPARE(desk.mail.sent.size(), 1);
    QCOMPARE(desk.Body(), "k1\r\nk2\r\n" + LongSignature());
    QCOMPARE(e->keys, (QStringList{"k1", "k2"}));
    desk.deliveries.DeliverMissingKeys(id);
    QCOMPARE(desk.mail.sent.size(), 1);
    QCOMPARE(desk.store.Unused(table::kCountKeys), 1);

    e = desk.deliveries.ResendMail(id, "other@example.com");
    QCOMPARE(desk.mail.sent.size(), 2);
    QCOMPARE(desk.mail.sent.last().recipient, QStringLiteral("other@example.com"));
    QCOMPARE(desk.Body(), "k1\r\nk2\r\n" + LongSignature());
    QCOMPARE(e->mailTo, order.buyerEmail);
    const QList<StepAttempt> history = desk.store.journal.History(id);
    QCOMPARE(history.last().to, QStringLiteral("other@example.com"));
    QCOMPARE(history.last().outcome.state, step::kSent);
    desk.deliveries.ResendChat(id);
    QCOMPARE(desk.chat.sent.size(), 2);
    QCOMPARE(desk.chat.sent[1].text, desk.chat.sent[0].text);
    QCOMPARE(desk.deliveries.SuccessCount(), 1);
    QVERIFY(!desk.deliveries.ResendMail(id + 100));
}

void DeliveriesTest::planTakesAndSendsNothing() {
    Desk desk;
    const ProductRecord p = KeyProduct(method::kCardKeyWithPeriod);
    desk.store.AddCardKeys(p.title(), "1", {"K1", "K2"});
    const OrderRecord order = MakeOrder(p.title(), "8", "b", "1", 1);
    const std::optional<DeliveryPlan> plan = desk.deliveries.Plan(order, p);
    QVERIFY(plan);
    QVERIFY(!plan->journaled);
    QCOMPARE(plan->keys, QStringList{"K1"});
    QCOMPARE(plan->period, QStringLiteral("1"));
    QCOMPARE(plan->body, QStringLiteral("K1；有效期：1；\r\n") + LongSignature());
    QCOMPARE(desk.store.Unused(table::kCardKeys), 2);
    QVERIFY(desk.mail.sent.isEmpty() && desk.chat.sent.isEmpty());
    QCOMPARE(desk.store.journal.Count({}), 0);

    // Delivered, the plan shows the key the order got, not the next one.
    desk.deliveries.Deliver(order, p);
    const std::optional<DeliveryPlan> again = desk.deliveries.Plan(order, p);
    QVERIFY(again->journaled);
    QCOMPARE(again->keys, QStringList{"K1"});
    QCOMPARE(again->body, plan->body);
    QVERIFY(!desk.deliveries.Plan(MakeOrder(p.title(), "", "b"), p));
}

// The seller presses a button on the journal row a delivery is working on, in one of its waits:
// the button leaves it alone, so the row's steps are neither run twice nor written over.
void DeliveriesTest::buttonsLeaveTheRowADeliveryWorksOn() {
    Desk desk;
    const ProductRecord p = KeyProduct(method::kDirectCount);
    desk.store.AddCountKeys(p.title(), {"k1", "k2"});
    const OrderRecord order = MakeOrder(p.title(), "41", "b", "1", 1);
    int pressed = 0;
    desk.clock.onDelay = [&](int) {
        if (pressed++ == 0) {
            const qint64 id = desk.store.journal.Find("41", order.orderId)->id;
            QVERIFY(desk.deliveries.Busy(id));
            desk.deliveries.ResendMail(id);
            desk.deliveries.ResendChat(id);
        }
    };
    desk.deliveries.Deliver(order, p);
    QCOMPARE(desk.mail.sent.size(), 1);
    QCOMPARE(desk.chat.sent.size(), 1);
    const JournalEntry e = *desk.store.journal.Find("41", order.orderId);
    QCOMPARE(e.keys, QStringList{"k1"});
    QCOMPARE(e.mail.state, step::kSent);
    QVERIFY(!desk.deliveries.Busy(e.id));
}

QTEST_GUILESS_MAIN(DeliveriesTest)
#include "DeliveriesTest.moc"
