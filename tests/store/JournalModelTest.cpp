#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "StoreFixture.h"
#include "store/DeliveryJournal.h"
#include "store/JournalExport.h"
#include "store/JournalJson.h"
#include "store/JournalTableModel.h"
#include "store/StoreSchema.h"
#include "support/CsvFile.h"
#include "support/VirtualClock.h"
#include "text/DateTimeText.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

// A store file with the journal, and entries written the way the deliveries write them.
struct Journal {
    QTemporaryDir dir;
    VirtualClock clock;
    LocalStore store{&clock};
    DeliveryJournal journal{store};

    bool Open() { return store.Open(dir.path()) && DeliveryJournal::EnsureTables(store); }

    // problem: "" (all went well), "mail" (the mail was refused), "keys" (one key still owed),
    // "consignment" (Taobao refused it).
    JournalEntry Add(const QString& number, const QString& buyer, const QString& title,
                     const QString& problem = {}) {
        JournalEntry e;
        e.orderNumber = number;
        e.orderId = QStringLiteral("id") + number;
        e.buyerNick = buyer;
        e.buyerEmail = buyer + QStringLiteral("@example.com");
        e.itemTitle = e.productTitle = title;
        e.method = QStringLiteral("直接计数");
        e.quantity = 1;
        e.keysOwed = problem == QStringLiteral("keys") ? 1 : 0;
        e.attempts = 1;
        e.firstDelivered = e.lastAttempt = QStringLiteral("2014-11-14 04:34:42");
        if (!journal.Start(e, KeyRequest{}))
            return {};
        Set(e, problem);
        return e;
    }
    void Set(JournalEntry& e, const QString& problem) {
        e.mail = problem == QStringLiteral("mail")
                     ? StepOutcome{step::kFailed, QStringLiteral("550 mailbox unavailable")}
                     : StepOutcome{step::kSent, QStringLiteral("由 shop@example.com 发往 x")};
        e.consignment = problem == QStringLiteral("consignment")
                            ? StepOutcome{step::kFailed, QStringLiteral("该订单不能发货")}
                            : StepOutcome{step::kConfirmed, {}};
        e.chat = {step::kTyped, {}};
        e.remoteRow = {step::kNone, {}};
        journal.Save(e);
    }
    // Many entries at once, written straight into the file; every tenth has a problem.
    bool AddMany(int n) {
        StoreFile file(store.DataDir() + QStringLiteral("/MDBfahuo.mdb"));
        return file.Run(
            QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                "insert into \"发货记录\"(\"订单编号\", \"买家\", \"宝贝标题\", \"产品\", "
                "\"方式\", "
                "\"邮件\", \"邮件说明\", \"尝试次数\", \"有问题\") "
                "select printf('T%08d', i), 'buyer' || (i % 97), '会员卡', '会员卡', '直接下载', "
                "case when i % 10 = 0 then 'failed' else 'sent' end, '', 1, "
                "case when i % 10 = 0 then 1 else 0 end from n")
                .arg(n));
    }
};

QStringList Numbers(const JournalTableModel& model) {
    QStringList numbers;
    for (int r = 0; r < model.rowCount(); ++r)
        numbers.append(model.EntryAt(r)->orderNumber);
    return numbers;
}

}  // namespace

class JournalModelTest : public QObject {
    Q_OBJECT
  private slots:
    void largeJournalOpensWithOneBatch();
    void scrollingReadsTheNextBatch();
    void filters_data();
    void filters();
    void updateKeepsRowsAndBringsNewOnTop();
    void updateFollowsTheFilter();
    void cellsAndMarks();
    void exportReadsBackInPython();
    void exportCrossesBatchesOnce();
    void earlierFailureDoesNotSpoilTheList();
    void jsonHoldsEveryTextAsStored();
};

void JournalModelTest::largeJournalOpensWithOneBatch() {
    Journal j;
    QVERIFY(j.Open());
    QVERIFY(j.AddMany(100000));
    JournalTableModel model(j.journal);
    model.SetFilter({});
    QCOMPARE(model.batchesRead(), 1);
    QCOMPARE(model.rowCount(), JournalTableModel::kBatchRows);
    QVERIFY(model.canFetchMore({}));
    QCOMPARE(model.EntryAt(0)->orderNumber, QStringLiteral("T00100000"));
    QCOMPARE(model.EntryAt(1)->orderNumber, QStringLiteral("T00099999"));

    // Only orders with a problem: still one batch, and the count the page shows.
    JournalFilter problems;
    problems.problemsOnly = true;
    model.SetFilter(problems);
    QCOMPARE(model.batchesRead(), 2);
    QCOMPARE(model.EntryAt(0)->orderNumber, QStringLiteral("T00100000"));
    QCOMPARE(model.EntryAt(1)->orderNumber, QStringLiteral("T00099990"));
    QCOMPARE(j.journal.Count(problems), 10000);
    QCOMPARE(j.journal.Count({}), 100000);
}

void JournalModelTest::scrollingReadsTheNextBatch() {
    Journal j;
    QVERIFY(j.Open());
    QVERIFY(j.AddMany(450));
    JournalTableModel model(j.journal);
    model.SetFilter({});
    QStringList seen;
    while (model.canFetchMore({}))
        model.fetchMore({});
    QCOMPARE(model.batchesRead(), 3);
    QCOMPARE(model.rowCount(), 450);
    // Newest first, each order once, none skipped at the batch edges.
    for (int r = 0; r < model.rowCount(); ++r)
        QCOMPARE(model.EntryAt(r)->orderNumber,
                 QStringLiteral("T%1").arg(450 - r, 8, 10, QChar('0')));
    QCOMPARE(model.EntryAt(450), nullptr);
}

void JournalModelTest::filters_data() {
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("problemsOnly");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("none") << ""
                          << ""
                          << "" << false
                          << QStringList{"20240205", "20240104", "20240103", "20240002",
                                         "20240001"};
    QTest::newRow("part of the order number") << "2024010"
                                              << ""
                                              << "" << false << QStringList{"20240104", "20240103"};
    QTest::newRow("buyer, part of the nick") << ""
                                             << "alice"
                                             << "" << false << QStringList{"20240103", "20240001"};
    QTest::newRow("product") << ""
                             << ""
                             << "迅雷" << false << QStringList{"20240104", "20240103"};
    QTest::newRow("blanks around the text") << ""
                                            << " bob　"
                                            << "" << false << QStringList{"20240205", "20240002"};
    QTest::newRow("only problems") << ""
                                   << ""
                                   << "" << true << QStringList{"20240205", "20240103", "20240002"};
    QTest::newRow("problems of one buyer") << ""
                                           << "bob"
                                           << "" << true << QStringList{"20240205", "20240002"};
    QTest::newRow("case matters") << ""
                                  << "ALICE"
                                  << "" << false << QStringList{};
    QTest::newRow("a quote is a character") << ""
                                            << "' or '1'='1"
                                            << "" << false << QStringList{};
}

void JournalModelTest::filters() {
    QFETCH(QString, orderNumber);
    QFETCH(QString, buyer);
    QFETCH(QString, product);
    QFETCH(bool, problemsOnly);
    QFETCH(QStringList, shown);
    Journal j;
    QVERIFY(j.Open());
    j.Add("20240001", "alice", "QQ会员 一个月");
    j.Add("20240002", "bob", "QQ会员 一个月", "mail");
    j.Add("20240103", "alice_2", "迅雷会员", "keys");
    j.Add("20240104", "carol", "迅雷会员");
    j.Add("20240205", "bob", "网易邮箱", "consignment");

    JournalFilter filter{orderNumber, buyer, product, problemsOnly};
    JournalTableModel model(j.journal);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetFilter(filter);
    QCOMPARE(Numbers(model), shown);
    QCOMPARE(j.journal.Count(filter), shown.size());
}

void JournalModelTest::updateKeepsRowsAndBringsNewOnTop() {
    Journal j;
    QVERIFY(j.Open());
    for (int i = 1; i <= 5; ++i)
        j.Add(QStringLiteral("A%1").arg(i), "buyer", "会员卡", i == 2 ? "mail" : "");
    JournalTableModel model(j.journal);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetFilter({});
    QCOMPARE(Numbers(model), (QStringList{"A5", "A4", "A3", "A2", "A1"}));
    const QPersistentModelIndex selected = model.index(2, 0);  // A3, as the seller selected it
    const QPersistentModelIndex second = model.index(3, 6);    // A2's mail cell

    j.Add("A6", "buyer", "会员卡");
    j.Add("A7", "buyer", "会员卡", "keys");
    JournalEntry a2 = *j.journal.Find("A2", "idA2");
    ++a2.attempts;
    j.Set(a2, {});  // the mail went through at the next attempt

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.Update();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(Numbers(model), (QStringList{"A7", "A6", "A5", "A4", "A3", "A2", "A1"}));
    QCOMPARE(selected.row(), 4);
    QCOMPARE(selected.data().toString(), QStringLiteral("A3"));
    QCOMPARE(second.data().toString(), QStringLiteral("邮件已发出：由 shop@example.com 发往 x"));
    QCOMPARE(model.EntryAt(5)->attempts, 2);
    QVERIFY(!second.data(kMarkedRole).toBool());
    QVERIFY(model.index(0, 0).data(kMarkedRole).toBool());
}

// With "only problems" ticked, an order that is put right leaves at the next update and one
// that goes wrong comes in at its place.
void JournalModelTest::updateFollowsTheFilter() {
    Journal j;
    QVERIFY(j.Open());
    for (int i = 1; i <= 6; ++i)
        j.Add(QStringLiteral("B%1").arg(i), "buyer", "会员卡", i % 2 ? "mail" : "");
    JournalFilter problems;
    problems.problemsOnly = true;
    JournalTableModel model(j.journal);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetFilter(problems);
    QCOMPARE(Numbers(model), (QStringList{"B5", "B3", "B1"}));

    JournalEntry b3 = *j.journal.Find("B3", "idB3");
    j.Set(b3, {});
    JournalEntry b4 = *j.journal.Find("B4", "idB4");
    j.Set(b4, "consignment");
    JournalEntry b6 = *j.journal.Find("B6", "idB6");
    j.Set(b6, "mail");
    model.Update();
    QCOMPARE(Numbers(model), (QStringList{"B6", "B5", "B4", "B1"}));

    // Nothing left to show: the list empties.
    for (const QString n : {"B1", "B4", "B5", "B6"}) {
        JournalEntry e = *j.journal.Find(n, QStringLiteral("id") + n);
        j.Set(e, {});
    }
    model.Update();
    QCOMPARE(model.rowCount(), 0);
}

void JournalModelTest::cellsAndMarks() {
    Journal j;
    QVERIFY(j.Open());
    JournalEntry e;
    e.orderNumber = "C1";
    e.buyerNick = "买家甲";
    e.itemTitle = e.productTitle = "年卡";
    e.method = "卡密有卡期";
    e.period = "365";
    e.keysOwed = 2;
    e.attempts = 3;
    e.firstDelivered = "2014-11-14 04:34:42";
    e.lastAttempt = "2014-11-14 06:00:00";
    // One key of the two in stock: the order keeps it and owes the other.
    QVERIFY(j.store.Insert(table::kCardKeys, {"产品", "卡密", "卡期", "使用"},
                           {"年卡", "K-1", "365", kUnused}));
    QVERIFY(j.journal.Start(e, KeyRequest{KeyRequest::Kind::CardKeys, "年卡", "365", 2}));
    QCOMPARE(e.keys, QStringList{"K-1"});
    e.mail = {step::kNoMailbox, {}};
    e.consignment = {step::kRefused, "该订单不能发货"};
    e.chat = {step::kFailed, "没有找到千牛聊天窗口"};
    e.remoteRow = {step::kNone, {}};
    QVERIFY(j.journal.Save(e));

    JournalTableModel model(j.journal);
    model.SetFilter({});
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c)
        cells.append(model.index(0, c).data().toString());
    QCOMPARE(cells, (QStringList{"C1", "买家甲", "年卡", "卡密有卡期（卡期365）", "1/2", "发货中",
                                 "没有发件箱，邮件没有发出", "淘宝拒绝发货：该订单不能发货",
                                 "千牛没有发出：没有找到千牛聊天窗口", "不需要写网站", "3",
                                 "2014-11-14 04:34:42", "2014-11-14 06:00:00"}));
    QVERIFY(model.index(0, 3).data(kMarkedRole).toBool());
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("卡密"));
}

void JournalModelTest::exportReadsBackInPython() {
    Journal j;
    QVERIFY(j.Open());
    JournalEntry plain = j.Add("D1", "普通买家", "QQ会员 一个月");
    JournalEntry odd;
    odd.orderNumber = "D2";
    odd.buyerNick = "a\"b,c";
    odd.buyerEmail = "=HYPERLINK(\"http://x\")";
    odd.itemTitle = odd.productTitle = "迅雷会员，一年";
    odd.method = "直接计数";
    odd.keysOwed = 2;
    QCOMPARE(
        j.store.InsertEach(table::kCountKeys, {"产品", "卡密", "使用"},
                           {{odd.itemTitle, "KEY-1", kUnused}, {odd.itemTitle, "KEY-2", kUnused}}),
        2);
    QVERIFY(j.journal.Start(odd, KeyRequest{KeyRequest::Kind::CountKeys, odd.itemTitle, {}, 2}));
    QCOMPARE(odd.keys, (QStringList{"KEY-1", "KEY-2"}));
    odd.mailSubject = "您的卡密";
    odd.mailBody = "第一行\r\n第二行, \"引号\"\r\n";
    odd.mail = {step::kFailed, "535 认证失败"};
    QVERIFY(j.journal.Save(odd));

    JournalFilter all;
    const JournalExported out = ExportJournal(j.journal, all, j.clock);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.rows, 2);
    QCOMPARE(QFileInfo(out.path).dir().absolutePath(), QDir(j.dir.path()).absolutePath());
    QCOMPARE(QFileInfo(out.path).fileName(),
             ExportStamp(j.clock.Now()) + QStringLiteral("发货记录.csv"));

    const QList<QStringList> rows = CsvRows(out.path);
    QCOMPARE(rows.size(), 3);
    const QStringList& header = rows[0];
    QCOMPARE(header.first(), QStringLiteral("订单编号"));
    auto field = [&header](const QStringList& row, const char* name) {
        return row.value(header.indexOf(QString::fromUtf8(name)));
    };
    QCOMPARE(rows[1].size(), header.size());
    QCOMPARE(field(rows[1], "订单编号"), QStringLiteral("D2"));
    QCOMPARE(field(rows[1], "买家"), QStringLiteral("a\"b,c"));
    QCOMPARE(field(rows[1], "买家邮箱"), QStringLiteral("'=HYPERLINK(\"http://x\")"));
    QCOMPARE(field(rows[1], "宝贝标题"), QStringLiteral("迅雷会员，一年"));
    QCOMPARE(field(rows[1], "卡密"), QStringLiteral("KEY-1\r\nKEY-2"));
    QCOMPARE(field(rows[1], "邮件内容"), odd.mailBody);
    QCOMPARE(field(rows[1], "邮件"), QStringLiteral("邮件没有发出：535 认证失败"));
    QCOMPARE(field(rows[1], "有问题"), QStringLiteral("是"));
    QCOMPARE(field(rows[2], "买家"), plain.buyerNick);
    QCOMPARE(field(rows[2], "有问题"), QString());
}

void JournalModelTest::exportCrossesBatchesOnce() {
    Journal j;
    QVERIFY(j.Open());
    QVERIFY(j.AddMany(1201));
    JournalFilter problems;
    problems.problemsOnly = true;
    const JournalExported some = ExportJournal(j.journal, problems, j.clock);
    QVERIFY(some.ok);
    QCOMPARE(some.rows, 120);
    QCOMPARE(CsvRows(some.path).size(), 121);

    j.clock.Advance(1000);  // the next export gets a name of its own
    const JournalExported all = ExportJournal(j.journal, {}, j.clock);
    QVERIFY(all.ok);
    QVERIFY(all.path != some.path);
    const QList<QStringList> rows = CsvRows(all.path);
    QCOMPARE(rows.size(), 1202);
    QSet<QString> numbers;
    for (qsizetype r = 1; r < rows.size(); ++r)
        numbers.insert(rows[r].first());
    QCOMPARE(numbers.size(), 1201);
    QCOMPARE(rows[1].first(), QStringLiteral("T00001201"));
    QCOMPARE(rows.last().first(), QStringLiteral("T00000001"));
}

// A read that failed before (the journal's table was not there yet) is not taken for a failure of
// the list read after it.
void JournalModelTest::earlierFailureDoesNotSpoilTheList() {
    Journal j;
    QVERIFY(j.store.Open(j.dir.path()));
    QVERIFY(!j.journal.Find("E1", "idE1"));
    QVERIFY(!j.journal.LastError().isEmpty());
    QVERIFY(DeliveryJournal::EnsureTables(j.store));
    const JournalExported out = ExportJournal(j.journal, {}, j.clock);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.rows, 0);
    QCOMPARE(CsvRows(out.path).size(), 1);
}

// The journal's JSON is written from the stored bytes, escaped by hand: whatever a buyer or a
// server put into a text must come back the same through a JSON reader.
void JournalModelTest::jsonHoldsEveryTextAsStored() {
    Journal j;
    QVERIFY(j.Open());
    JournalEntry e = j.Add("7001", "买家\"引号\\斜杠", "卡", "keys");
    QVERIFY(e.id != 0);
    e.mailBody = QStringLiteral("行一\r\n\t制表\x01\x1f\u007f😀/</script>");
    e.nextTry = QDateTime(QDate(2024, 5, 3), QTime(9, 5, 7)).toSecsSinceEpoch();
    QVERIFY(j.journal.Save(e));
    {
        StoreFile f(j.store.DataDir() + QStringLiteral("/MDBfahuo.mdb"));
        // Planted through a second connection, into the store's write-ahead log as the program
        // itself writes.
        // Rows of an update: none, or the error that stopped it.
        const QStringList said = f.Rows(
            "update 发货记录 set 卡密 = '[\"k\\\"1\",\"钥\"]', 说明 = cast(x'41ff42' as "
            "text) where 订单编号 = '7001'");
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
    }
    QByteArray out;
    QString error;
    QVERIFY(WriteJournalJson(
        j.journal, [&out](QByteArrayView text) { out += text; }, &error));
    QJsonParseError parse{};
    const QJsonArray rows = QJsonDocument::fromJson(out, &parse).array();
    QCOMPARE(parse.error, QJsonParseError::NoError);
    QCOMPARE(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    QCOMPARE(row.value("buyerNick").toString(), e.buyerNick);
    QCOMPARE(row.value("mailBody").toString(), e.mailBody);
    QCOMPARE(row.value("keys").toArray(), (QJsonArray{"k\"1", "钥"}));
    QCOMPARE(row.value("keysFound").toInteger(), 2);
    QCOMPARE(row.value("keysOwed").toInteger(), 1);
    QCOMPARE(row.value("problem").toBool(), false);
    QCOMPARE(row.value("note").toString(), QString::fromUtf8("A\xff"
                                                             "B"));
    QCOMPARE(row.value("nextTry").toString(), QStringLiteral("2024-05-03 09:05:07"));
    QCOMPARE(row.value("quantity").toInteger(), 1);
    // One entry per line, its fields in name order, as the command has always printed them.
    QVERIFY(out.startsWith("[\n{\"amount\":"));
    QVERIFY(out.endsWith("}\n]\n"));
}

QTEST_GUILESS_MAIN(JournalModelTest)
#include "JournalModelTest.moc"
