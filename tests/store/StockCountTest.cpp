// The unused-key counts the journal page and the strip show are kept between reads, not counted
// at every one: after each kind of change they must still be what a fresh count of the file gives.
#include <QtTest>

#include "StoreFixture.h"
#include "store/DeliveryJournal.h"
#include "store/LocalStore.h"
#include "store/StoreSchema.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

using Change = std::function<void(LocalStore& store, StoreFile& other)>;

QStringList Lines(const QList<StockLine>& stock) {
    QStringList lines;
    for (const StockLine& l : stock)
        lines.append(QStringLiteral("%1|%2|%3").arg(l.product, l.period).arg(l.unused));
    return lines;
}

}  // namespace

Q_DECLARE_METATYPE(Change)

class StockCountTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void countsFollowEveryChange_data();
    void countsFollowEveryChange();
    void aKeyTextInTwoRowsIsCountedAgain();

  private:
    QString Path() const { return dir->filePath(LocalStore::FileName()); }
    // What a program that never counted before reads from the file.
    QStringList Fresh() {
        LocalStore fresh;
        if (!fresh.OpenExisting(Path()))
            return {QStringLiteral("cannot open")};
        return Lines(DeliveryJournal(fresh).Stock());
    }
    std::unique_ptr<QTemporaryDir> dir;
};

void StockCountTest::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void StockCountTest::countsFollowEveryChange_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");

    const QStringList columns{"产品", "卡密", "卡期", "使用"};
    QTest::newRow("a delivery takes count keys") << Change([](LocalStore& s, StoreFile&) {
        QCOMPARE(s.TakeCountKeys("号", "b", 2).size(), 2);
    }) << QStringList{"号||1", "卡|30|2", "卡|90|1"};
    QTest::newRow("a delivery takes card keys") << Change([](LocalStore& s, StoreFile&) {
        QCOMPARE(s.TakeCardKeys("卡", "30", "b", 5).size(), 2);
    }) << QStringList{"号||3", "卡|30|0", "卡|90|1"};
    QTest::newRow("one unused key added") << Change([columns](LocalStore& s, StoreFile&) {
        QVERIFY(s.Insert(table::kCardKeys, columns, {"卡", "c9", "90", kUnused}));
    }) << QStringList{"号||3", "卡|30|2", "卡|90|2"};
    QTest::newRow("one used key added") << Change([columns](LocalStore& s, StoreFile&) {
        QVERIFY(s.Insert(table::kCardKeys, columns, {"卡", "c9", "90", kUsed}));
    }) << QStringList{"号||3", "卡|30|2", "卡|90|1"};
    QTest::newRow("a repeated key refused") << Change([columns](LocalStore& s, StoreFile&) {
        QVERIFY(!s.Insert(table::kCardKeys, columns, {"卡", "c1", "30", kUnused}));
    }) << QStringList{"号||3", "卡|30|2", "卡|90|1"};
    QTest::newRow("a paste") << Change([](LocalStore& s, StoreFile&) {
        QCOMPARE(s.InsertKeys(table::kCountKeys, "卡密", {"q9", "q1", "", "q8"}, {"产品", "使用"},
                              {"号", kUnused})
                     .rowsAffected,
                 2);
    }) << QStringList{"号||5", "卡|30|2", "卡|90|1"};
    QTest::newRow("a delete") << Change([](LocalStore& s, StoreFile&) {
        QVERIFY(s.Delete(table::kCountKeys, StoreCondition::Equals("卡密", "q2")));
    }) << QStringList{"号||2", "卡|30|2", "卡|90|1"};
    QTest::newRow("everything deleted")
        << Change([](LocalStore& s, StoreFile&) { QVERIFY(s.DeleteAll(table::kCardKeys)); })
        << QStringList{"号||3", "卡|30|0", "卡|90|0"};
    QTest::newRow("a key marked used by hand") << Change([](LocalStore& s, StoreFile&) {
        QVERIFY(
            s.Update(table::kCountKeys, {"使用"}, {kUsed}, StoreCondition::Equals("卡密", "q3")));
    }) << QStringList{"号||2", "卡|30|2", "卡|90|1"};
    QTest::newRow("a new period on the product") << Change([](LocalStore& s, StoreFile&) {
        QVERIFY(
            s.Update(table::kProducts, {"最低价天"}, {"7"}, StoreCondition::Equals("产品", "卡")));
    }) << QStringList{"号||3", "卡|7|0", "卡|90|1"};
    QTest::newRow("another program adds keys") << Change([](LocalStore&, StoreFile& other) {
        QVERIFY(other.Run("insert into 直接计数(产品,卡密,使用) values ('号','x1','未用')"));
    }) << QStringList{"号||4", "卡|30|2", "卡|90|1"};
    QTest::newRow("another program takes keys") << Change([](LocalStore&, StoreFile& other) {
        QVERIFY(other.Run("update 卡密表 set 使用='已用' where 卡期='90'"));
    }) << QStringList{"号||3", "卡|30|2", "卡|90|0"};
    QTest::newRow("a taking rolled back") << Change([](LocalStore& s, StoreFile&) {
        QVERIFY(s.BeginTransaction());
        QVERIFY(s.BeginTransaction());
        QCOMPARE(s.TakeCountKeys("号", "b", 3).size(), 3);
        s.Rollback();
        s.Commit();
    }) << QStringList{"号||3", "卡|30|2", "卡|90|1"};
    QTest::newRow("taken inside a transaction that commits")
        << Change([](LocalStore& s, StoreFile&) {
               QVERIFY(s.BeginTransaction());
               QCOMPARE(s.TakeCountKeys("号", "b", 1).size(), 1);
               QCOMPARE(s.TakeCardKeys("卡", "90", "b", 1).size(), 1);
               QVERIFY(s.Commit());
           })
        << QStringList{"号||2", "卡|30|2", "卡|90|0"};
}

void StockCountTest::countsFollowEveryChange() {
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    StoreFile other(Path());
    QVERIFY(
        other.Run("insert into 产品表(产品,方式,最低价天,价格二,价格二天) values "
                  "('号','直接计数','','',''), ('卡','卡密有卡期','30','20','90')"));
    QVERIFY(
        other.Run("insert into 直接计数(产品,卡密,使用) values ('号','q1','未用'), "
                  "('号','q2','未用'), ('号','q3','未用'), ('号','q0','已用')"));
    QVERIFY(
        other.Run("insert into 卡密表(产品,卡密,卡期,使用) values ('卡','c1','30','未用'), "
                  "('卡','c2','30','未用'), ('卡','c3','90','未用'), ('卡','c4','30','已用')"));
    DeliveryJournal journal(store);
    QCOMPARE(Lines(journal.Stock()), (QStringList{"号||3", "卡|30|2", "卡|90|1"}));
    change(store, other);
    QCOMPARE(Lines(journal.Stock()), expected);
    QCOMPARE(Fresh(), expected);
    // Read twice: the kept counts stay what they were.
    QCOMPARE(Lines(journal.Stock()), expected);
}

// A store made by hand without the unique rule may hold one key text under two products: taking
// it marks both rows, so the other product's count changes too.
void StockCountTest::aKeyTextInTwoRowsIsCountedAgain() {
    {
        StoreFile f(Path());
        for (QString s : SchemaStatements())
            QVERIFY(f.Run(s.replace("UNIQUE NOT NULL CHECK(\"卡密\" <> '')", "")));
        QVERIFY(f.Run("insert into 产品表(产品,方式) values ('A','直接计数'), ('B','直接计数')"));
        QVERIFY(
            f.Run("insert into 直接计数(产品,卡密,使用) values ('A','k','未用'), "
                  "('B','k','未用'), ('B','m','未用')"));
    }
    LocalStore store;
    QVERIFY(store.OpenExisting(Path()));
    DeliveryJournal journal(store);
    QCOMPARE(Lines(journal.Stock()), (QStringList{"A||1", "B||2"}));
    QCOMPARE(store.TakeCountKeys("A", "b", 1), QStringList{"k"});
    QCOMPARE(Lines(journal.Stock()), (QStringList{"A||0", "B||1"}));
    QCOMPARE(Fresh(), (QStringList{"A||0", "B||1"}));
}

QTEST_GUILESS_MAIN(StockCountTest)
#include "StockCountTest.moc"
