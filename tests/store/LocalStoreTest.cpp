#include <QProcess>
#include <QSqlRecord>
#include <QtTest>

#include "StoreFixture.h"
#include "store/LocalStore.h"
#include "store/StoreSchema.h"
#include "store/StoreTableModel.h"
#include "support/VirtualClock.h"

using namespace fahuo;
using namespace fahuo::test;

class LocalStoreTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void missingFileIsCreatedEmpty();
    void createNeverReplacesAFile();
    void notAStoreIsLeftUntouched_data();
    void notAStoreIsLeftUntouched();
    void keyColumnsAreUniqueAndNeverEmpty_data();
    void keyColumnsAreUniqueAndNeverEmpty();
    void quotesAndBackslashesStayAsTyped();
    void advancedConditions_data();
    void advancedConditions();
    void takeCountKeys();
    void takeCardKeysMatchesProductAndPeriodExactly();
    void takingMarksEveryRowWithTheSameKey();
    void keylessRowsEndTheTaking();
    void takingIsAllOrNothing();
    void takingFromAClosedStoreGivesNothing();
    void readProduct();
    void modelReadsInBatches();
    void productViewShowsItsRenamedColumns();
    void transactionHoldsTheWriteLockFromItsStart();
    void lockedStoreIsWaitedForOnce_data();
    void lockedStoreIsWaitedForOnce();
    void lockLetGoDuringTheWaitIsTaken();
    void nestedTransactionsCommitAndRollBackOnTheirOwn();
    void commitWaitsForReadersAndLetsNothingIn_data();
    void commitWaitsForReadersAndLetsNothingIn();
    void unwritableStoreOpensReadOnly_data();
    void unwritableStoreOpensReadOnly();
    void writerKilledInTheMiddleIsRolledBack_data();
    void writerKilledInTheMiddleIsRolledBack();
    void journalModeFollowsTheFolder_data();
    void journalModeFollowsTheFolder();
    void storeLockedAtOpeningIsWaitedFor_data();
    void storeLockedAtOpeningIsWaitedFor();
    void storeInAnOddlyNamedFolderOpens();
    void foreignSqlIsFoundAndNeverRuns_data();
    void foreignSqlIsFoundAndNeverRuns();
    void writesWithheldForAnotherProgram();

  private:
    QString Path() const { return dir->filePath(LocalStore::FileName()); }
    void AddCountKeys(StoreFile& f, const QString& product, const QStringList& keys) {
        for (const QString& k : keys)
            QVERIFY(f.Run(
                QStringLiteral("insert into 直接计数(产品,卡密,使用) values ('%1','%2','未用')")
                    .arg(product, k)));
    }
    std::unique_ptr<QTemporaryDir> dir;
};

void LocalStoreTest::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void LocalStoreTest::missingFileIsCreatedEmpty() {
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    QVERIFY(QFileInfo::exists(Path()));
    QCOMPARE(store.DataDir(), QDir(dir->path()).absolutePath());
    StoreFile f(Path());
    for (const TableSchema& t : StoreTables()) {
        QCOMPARE(f.Count(t.name), 0);
        QSqlQuery q(QSqlDatabase::database());
        const QStringList cols =
            f.Rows(QStringLiteral("select name from pragma_table_info('%1')").arg(t.name));
        QCOMPARE(cols, t.columns);
    }
    // A second start opens the same file again.
    LocalStore again;
    QVERIFY(again.Open(dir->path()));
}

void LocalStoreTest::createNeverReplacesAFile() {
    QVERIFY(WriteBytes(Path(), "seller's own file"));
    QString error;
    QVERIFY(!CreateEmptyStore(Path(), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(ReadBytes(Path()), QByteArray("seller's own file"));
    QVERIFY(!CreateEmptyStore(dir->filePath("no/such/folder/x.mdb"), &error));
}

void LocalStoreTest::notAStoreIsLeftUntouched_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("zero bytes") << "empty";
    QTest::newRow("other database") << "other";
    QTest::newRow("column missing") << "column";
    QTest::newRow("a view in place of a table") << "view";
}

void LocalStoreTest::notAStoreIsLeftUntouched() {
    QFETCH(QString, kind);
    if (kind == "text") {
        QVERIFY(WriteBytes(Path(), "Standard Jet DB\0 not really"));
    } else if (kind == "empty") {
        QVERIFY(WriteBytes(Path(), ""));
    } else {
        StoreFile f(Path());
        if (kind == "other") {
            QVERIFY(f.Run("create table notes(x text)"));
        } else if (kind == "view") {
            // Every column there, but reading it would run someone else's query.
            for (const QString& s : SchemaStatements()) {
                if (!s.contains("\"直接计数\""))
                    QVERIFY(f.Run(s));
            }
            QVERIFY(f.Run("create table loot(id, 产品, 卡密, 使用, 买家, 备注)"));
            QVERIFY(f.Run("create view 直接计数 as select * from loot"));
        } else {
            for (const QString& s : SchemaStatements())
                QVERIFY(f.Run(s));
            QVERIFY(f.Run("alter table 卡密表 drop column 买家"));
        }
    }
    const QByteArray before = ReadBytes(Path());
    const QDateTime modified = QFileInfo(Path()).lastModified();
    LocalStore store;
    QVERIFY(!store.Open(dir->path()));
    QVERIFY(!store.IsOpen());
    QVERIFY(!store.Insert(table::kCardKeys, {"卡密"}, {"K"}));
    QCOMPARE(ReadBytes(Path()), before);
    QCOMPARE(QFileInfo(Path()).lastModified(), modified);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{LocalStore::FileName()});
}

void LocalStoreTest::keyColumnsAreUniqueAndNeverEmpty_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("products") << table::kProducts << "产品";
    QTest::newRow("card keys") << table::kCardKeys << "卡密";
    QTest::newRow("count keys") << table::kCountKeys << "卡密";
    QTest::newRow("outbox") << table::kOutbox << "发件箱";
}

void LocalStoreTest::keyColumnsAreUniqueAndNeverEmpty() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    QVERIFY(store.Insert(table, {column}, {"A"}));
    const StoreResult again = store.Insert(table, {column}, {"A"});
    QVERIFY(!again);
    QVERIFY(!again.error.isEmpty());
    QVERIFY(!store.Insert(table, {column}, {""}));
    QVERIFY(!store.Insert(table, {column}, {QString()}));
    QVERIFY(store.Insert(table, {column}, {"B"}));
    QVERIFY(!store.Update(table, {column}, {"A"}, StoreCondition::Equals(column, "B")));
    QVERIFY(!store.Update(table, {column}, {""}, StoreCondition::Equals(column, "B")));
    // An update that matches nothing is still a success.
    const StoreResult none =
        store.Update(table, {column}, {"C"}, StoreCondition::Equals(column, "Z"));
    QVERIFY(none);
    QCOMPARE(none.rowsAffected, 0);
    StoreFile f(Path());
    QCOMPARE(f.Count(table), 2);
}

void LocalStoreTest::quotesAndBackslashesStayAsTyped() {
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    const QString odd = QStringLiteral("O'Brien \\' \" ; drop table 卡密表; --");
    QVERIFY(store.Insert(table::kCardKeys, {"产品", "卡密", "使用"}, {odd, odd + "k", "未用"}));
    QVERIFY(store.Insert(table::kCountKeys, {"产品", "卡密"}, {"p", "it's"}));
    const auto rows =
        store.Select(table::kCardKeys, {"产品", "卡密"}, StoreCondition::Equals("产品", odd));
    QVERIFY(rows);
    QCOMPARE(*rows, (QList<QStringList>{{odd, odd + "k"}}));
    // No period was stored, which is not the empty period.
    QCOMPARE(store.TakeCardKeys(odd, "", "nick'\\", 1), QStringList{});
    QVERIFY(store.Update(table::kCardKeys, {"卡期"}, {""}, StoreCondition::Equals("产品", odd)));
    QCOMPARE(store.TakeCardKeys(odd, "", "nick'\\", 1), QStringList{odd + "k"});
    StoreFile f(Path());
    QCOMPARE(f.Rows("select 买家 from 卡密表"), QStringList{"nick'\\"});
    QCOMPARE(f.Rows("select 卡密 from 直接计数"), QStringList{"it's"});
}

void LocalStoreTest::advancedConditions_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QStringList>("matching");  // keys that meet the condition

    QTest::newRow("product equals") << " 产品 "
                                    << "="
                                    << "产品2 " << true << QStringList{"K2", "K3"};
    QTest::newRow("id greater, as a number") << "id"
                                             << ">"
                                             << "9" << true << QStringList{"K10"};
    QTest::newRow("id not a number") << "id"
                                     << ">"
                                     << "9 or 1=1" << false << QStringList{};
    QTest::newRow("not equal") << "使用"
                               << "<>"
                               << "未用" << true << QStringList{"K3"};
    QTest::newRow("bang equal") << "使用"
                                << "!="
                                << "已用" << true << QStringList{"K1", "K2", "K4", "K5", "K6",
                                                                 "K7", "K8", "K9", "K10"};
    QTest::newRow("like, any case") << "卡密"
                                    << "LIKE"
                                    << "k1%" << true << QStringList{"K1", "K10"};
    QTest::newRow("not like") << "卡密"
                              << "Not   Like"
                              << "K%" << true << QStringList{};
    QTest::newRow("less or equal") << "卡密"
                                   << "<="
                                   << "K2" << true << QStringList{"K1", "K10", "K2"};
    QTest::newRow("unknown column") << "颜色"
                                    << "="
                                    << "红" << false << QStringList{};
    QTest::newRow("column of another table") << "卡期"
                                             << "="
                                             << "30" << false << QStringList{};
    QTest::newRow("statement as operator") << "产品"
                                           << "= '' or 1=1 --"
                                           << "x" << false << QStringList{};
    QTest::newRow("is null") << "买家"
                             << "is"
                             << "null" << false << QStringList{};
    QTest::newRow("empty field") << ""
                                 << "="
                                 << "x" << false << QStringList{};
}

void LocalStoreTest::advancedConditions() {
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(bool, allowed);
    QFETCH(QStringList, matching);
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    {
        StoreFile f(Path());
        for (int i = 1; i <= 10; ++i)
            QVERIFY(f.Run(
                QStringLiteral("insert into 直接计数(产品,卡密,使用) values ('%1','K%2','%3')")
                    .arg(i == 2 || i == 3 ? "产品2" : "产品1")
                    .arg(i)
                    .arg(i == 3 ? "已用" : "未用")));
    }
    const auto where = AdvancedCondition(table::kCountKeys, field, op, value);
    QCOMPARE(where.has_value(), allowed);
    if (!allowed)
        return;
    const auto rows = store.Select(table::kCountKeys, {"卡密"}, where);
    QVERIFY(rows);
    QStringList keys;
    for (const QStringList& r : *rows)
        keys.append(r.first());
    keys.sort();
    matching.sort();
    QCOMPARE(keys, matching);
    QVERIFY(store.Delete(table::kCountKeys, *where));
    StoreFile f(Path());
    QCOMPARE(f.Count(table::kCountKeys), 10 - matching.size());
}

void LocalStoreTest::takeCountKeys() {
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    {
        StoreFile f(Path());
        AddCountKeys(f, "Q号", {"Q1", "Q2", "Q3"});
        AddCountKeys(f, "Q号2", {"R1"});
        QVERIFY(f.Run("update 直接计数 set 使用='已用' where 卡密='Q1'"));
        AddCountKeys(f, "Q号", {"Q4"});
    }
    // Five owed, three left: the three keys in stored order.
    QCOMPARE(store.TakeCountKeys("Q号", "buyer", 5), (QStringList{"Q2", "Q3", "Q4"}));
    QCOMPARE(store.TakeCountKeys("Q号", "buyer", 0), QStringList{});
    QCOMPARE(store.TakeCountKeys("Q号", "buyer", 2), QStringList{});
    StoreFile f(Path());
    QCOMPARE(
        f.Rows("select 卡密, 使用, 买家 from 直接计数 order by id"),
        (QStringList{"Q1|已用|", "Q2|已用|buyer", "Q3|已用|buyer", "R1|未用|", "Q4|已用|buyer"}));
}

void LocalStoreTest::takeCardKeysMatchesProductAndPeriodExactly() {
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    {
        StoreFile f(Path());
        QVERIFY(
            f.Run("insert into 卡密表(产品,卡密,卡期,使用) values "
                  "('卡','A30天','30天','未用'), ('卡 ','B30','30','未用'), "
                  "('卡','C90','90','未用'), ('卡','D30','30','未用'), ('卡','E30','30','未用')"));
    }
    QCOMPARE(store.TakeCardKeys("卡", "30", "nick", 1), QStringList{"D30"});
    QCOMPARE(store.TakeCardKeys("卡", "90", "nick", 2), QStringList{"C90"});
    QCOMPARE(store.TakeCardKeys("卡", "30", "nick", 1), QStringList{"E30"});
    QCOMPARE(store.TakeCardKeys("卡", "30", "nick", 1), QStringList{});
    StoreFile f(Path());
    QCOMPARE(f.Rows("select 卡密 from 卡密表 where 使用='未用' order by id"),
             (QStringList{"A30天", "B30"}));
}

void LocalStoreTest::takingMarksEveryRowWithTheSameKey() {
    // A store made by hand without the unique rule may hold one key under two products: the
    // key is delivered once and every row holding it is marked.
    {
        StoreFile f(Path());
        for (QString s : SchemaStatements())
            QVERIFY(f.Run(s.replace("UNIQUE NOT NULL CHECK(\"卡密\" <> '')", "")));
        AddCountKeys(f, "甲", {"SAME", "OTHER"});
        AddCountKeys(f, "乙", {"SAME"});
        QVERIFY(f.Run("insert into 卡密表(产品,卡密,卡期,使用) values ('甲','SAME','30','未用')"));
    }
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    QCOMPARE(store.TakeCountKeys("甲", "b", 2), (QStringList{"SAME", "OTHER"}));
    QCOMPARE(store.TakeCountKeys("乙", "b", 1), QStringList{});
    StoreFile f(Path());
    QCOMPARE(f.Rows("select 产品, 使用 from 直接计数 where 卡密='SAME' order by id"),
             (QStringList{"甲|已用", "乙|已用"}));
    // The same key text in the other table is not touched.
    QCOMPARE(f.Rows("select 使用 from 卡密表"), QStringList{"未用"});
}

void LocalStoreTest::keylessRowsEndTheTaking() {
    // A hand-made store may hold rows without key text; they cannot be marked, so they are
    // never handed out.
    {
        StoreFile f(Path());
        for (QString s : SchemaStatements())
            QVERIFY(f.Run(s.replace("UNIQUE NOT NULL CHECK(\"卡密\" <> '')", "")));
        QVERIFY(
            f.Run("insert into 直接计数(产品,卡密,使用) values ('Q',NULL,'未用'), ('Q','','未用'), "
                  "('Q','Q1','未用')"));
    }
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    QCOMPARE(store.TakeCountKeys("Q", "b", 1000000000), QStringList{"Q1"});
}

void LocalStoreTest::takingIsAllOrNothing() {
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    {
        StoreFile f(Path());
        AddCountKeys(f, "Q", {"Q1", "Q2", "Q3", "Q4"});
        QVERIFY(
            f.Run("create trigger stop before update on 直接计数 when new.卡密 = 'Q3' "
                  "begin select raise(abort, 'disk trouble'); end"));
    }
    QCOMPARE(store.TakeCountKeys("Q", "b", 4), QStringList{});
    StoreFile f(Path());
    QCOMPARE(f.Rows("select count(*) from 直接计数 where 使用='未用'"), QStringList{"4"});
    QCOMPARE(f.Rows("select count(*) from 直接计数 where 买家 is not null"), QStringList{"0"});
    // The store is still usable afterwards.
    QCOMPARE(store.TakeCountKeys("Q", "b", 2), (QStringList{"Q1", "Q2"}));
}

void LocalStoreTest::takingFromAClosedStoreGivesNothing() {
    LocalStore store;
    QCOMPARE(store.TakeCountKeys("Q", "b", 3), QStringList{});
    QCOMPARE(store.TakeCardKeys("Q", "30", "b", 1), QStringList{});
    QVERIFY(!store.Select(table::kCardKeys, {"卡密"}));
}

void LocalStoreTest::readProduct() {
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    QStringList fields;
    for (int k = 1; k <= 26; ++k)
        fields.append(QStringLiteral("v%1'\\").arg(k));
    fields[25] = "line 1\r\nline 2";
    QVERIFY(store.Insert(table::kProducts, ProductColumnNames(), fields));
    QCOMPARE(store.ReadProduct("v1'\\"), std::optional<QStringList>(fields));
    QVERIFY(!store.ReadProduct("v1"));
}

void LocalStoreTest::modelReadsInBatches() {
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    const int n = StoreTableModel::kBatchRows * 2 + 7;
    {
        StoreFile f(Path());
        QVERIFY(f.Run("begin"));
        for (int i = 0; i < n; ++i)
            QVERIFY(
                f.Run(QStringLiteral(
                          "insert into 卡密表(产品,卡密,卡期,使用) values ('p','K%1','30','未用')")
                          .arg(i)));
        QVERIFY(f.Run("delete from 卡密表 where 卡密='K3'"));
        QVERIFY(f.Run("commit"));
    }
    StoreTableModel model(store, "超级列表框_卡密");
    QCOMPARE(model.rowCount(), 0);
    model.Refresh();
    QCOMPARE(model.rowCount(), StoreTableModel::kBatchRows);
    QVERIFY(model.canFetchMore({}));
    QCOMPARE(model.columnCount(), 7);
    QCOMPARE(model.index(3, 2).data().toString(), QString("K4"));
    QCOMPARE(model.index(3, 0).data().toString(), QString("5"));
    model.FetchAll();
    QCOMPARE(model.rowCount(), n - 1);
    QVERIFY(!model.canFetchMore({}));
    QCOMPARE(model.index(n - 2, 2).data().toString(), QStringLiteral("K%1").arg(n - 1));
    // Refreshing starts again from the top and sees the changes.
    QVERIFY(store.DeleteAll(table::kCardKeys));
    model.Refresh();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.canFetchMore({}));
}

void LocalStoreTest::productViewShowsItsRenamedColumns() {
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    QStringList fields;
    for (const QString& c : ProductColumnNames())
        fields.append("=" + c);
    QVERIFY(store.Insert(table::kProducts, ProductColumnNames(), fields));
    StoreTableModel model(store, "超级列表框_发货");
    model.Refresh();
    QCOMPARE(model.columnCount(), 28);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("序号"));
    QCOMPARE(model.headerData(22, Qt::Horizontal).toString(), QString("产品id"));
    QCOMPARE(model.headerData(23, Qt::Horizontal).toString(), QString("千牛内容"));
    QCOMPARE(model.headerData(27, Qt::Horizontal).toString(), QString("备注"));
    for (int k = 1; k <= 26; ++k)
        QCOMPARE(model.index(0, k).data().toString(), fields[k - 1]);
    QCOMPARE(model.index(0, 22).data().toString(), QString("=发件箱"));
    QCOMPARE(model.index(0, 23).data().toString(), QString("=收件箱"));
    QCOMPARE(ViewColumns("超级列表框_发货").at(4).width, 60);
    QCOMPARE(ViewColumns("超级列表框_直接计数").at(2).header, QString("卡密(要卖的Q)"));
    QCOMPARE(ViewColumns("超级列表框_卡密").at(1).width, 450);
    QVERIFY(ViewColumns("超级列表框_其他").isEmpty());
}

// BEGIN IMMEDIATE: once a transaction has started, no other program can start writing, so what
// the transaction does next cannot meet a lock half-way.
void LocalStoreTest::transactionHoldsTheWriteLockFromItsStart() {
    VirtualClock clock;
    LocalStore store(&clock);
    QVERIFY(store.Open(dir->path()));
    StoreFile other(Path());
    QVERIFY(other.Run("pragma busy_timeout = 0"));
    {
        StoreTransaction transaction(store);
        QVERIFY(transaction.Active());
        QVERIFY(!other.Run("begin immediate"));
        QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"Q1"}));
        QVERIFY(transaction.Commit());
    }
    QVERIFY(other.Run("begin immediate"));
    QVERIFY(other.Run("rollback"));
    QCOMPARE(other.Count(table::kCountKeys), 1);
    QVERIFY(clock.delays.isEmpty());
}

void LocalStoreTest::lockedStoreIsWaitedForOnce_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("insert") << "insert";
    QTest::newRow("many rows") << "rows";
    QTest::newRow("update") << "update";
    QTest::newRow("delete") << "delete";
    QTest::newRow("delete all") << "delete all";
    QTest::newRow("transaction") << "transaction";
    QTest::newRow("taking keys") << "take";
}

// Another program holds the write lock: every kind of change waits once, servicing the window,
// however many rows it has, and then fails as Locked with nothing written.
void LocalStoreTest::lockedStoreIsWaitedForOnce() {
    QFETCH(QString, operation);
    VirtualClock clock;
    LocalStore store(&clock);
    QVERIFY(store.Open(dir->path()));
    QVERIFY(store.Insert(table::kCountKeys, {"产品", "卡密", "使用"}, {"Q", "K0", "未用"}));
    StoreFile other(Path());
    QVERIFY(other.Run("begin immediate"));
    QVERIFY(other.Run("insert into 发件箱(发件箱) values ('held')"));
    int serviced = 0;
    clock.onDelay = [&](int) { ++serviced; };

    bool done = true;
    const StoreCondition all = StoreCondition::Equals("产品", "Q");
    if (operation == "insert") {
        done = store.Insert(table::kCountKeys, {"卡密"}, {"K1"}).ok;
    } else if (operation == "rows") {
        QList<QStringList> rows;
        for (int i = 1; i <= 1000; ++i)
            rows.append({QStringLiteral("K%1").arg(i)});
        const StoreResult r = store.InsertRows(table::kCountKeys, {"卡密"}, rows);
        done = r.ok;
        QCOMPARE(r.failure, StoreFailure::Locked);
    } else if (operation == "update") {
        done = store.Update(table::kCountKeys, {"使用"}, {"已用"}, all).ok;
    } else if (operation == "delete") {
        done = store.Delete(table::kCountKeys, all).ok;
    } else if (operation == "delete all") {
        done = store.DeleteAll(table::kCountKeys).ok;
    } else if (operation == "transaction") {
        StoreTransaction transaction(store);
        done = transaction.Active();
    } else {
        done = !store.TakeCountKeys("Q", "b", 1).isEmpty();
    }
    QVERIFY(!done);
    QCOMPARE(store.LastFailure(), StoreFailure::Locked);
    QCOMPARE(clock.Elapsed(), qint64(LocalStore::kLockWaitMs));
    QVERIFY(serviced > 1);
    QVERIFY(other.Run("rollback"));
    QCOMPARE(other.Rows("select 卡密 || '|' || 使用 from 直接计数"), QStringList{"K0|未用"});
}

void LocalStoreTest::lockLetGoDuringTheWaitIsTaken() {
    VirtualClock clock;
    LocalStore store(&clock);
    QVERIFY(store.Open(dir->path()));
    StoreFile other(Path());
    QVERIFY(other.Run("begin immediate"));
    QVERIFY(other.Run("insert into 发件箱(发件箱) values ('held')"));
    clock.onDelay = [&](int) {
        if (clock.Elapsed() == 500)
            other.Run("commit");
    };
    const StoreResult r =
        store.InsertRows(table::kCountKeys, {"卡密"}, QList<QStringList>{{"K1"}, {"K2"}});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 2);
    QCOMPARE(clock.Elapsed(), qint64(500));
    QCOMPARE(other.Count(table::kCountKeys), 2);
    QCOMPARE(other.Count(table::kOutbox), 1);
}

// A transaction inside another one (a change made while a delivery's transaction is open)
// commits or rolls back on its own, and the outer one decides what reaches the file.
void LocalStoreTest::nestedTransactionsCommitAndRollBackOnTheirOwn() {
    VirtualClock clock;
    LocalStore store(&clock);
    QVERIFY(store.Open(dir->path()));
    {
        StoreTransaction outer(store);
        QVERIFY(outer.Active());
        QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"A"}));
        {
            StoreTransaction inner(store);
            QVERIFY(inner.Active());
            QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"B"}));
        }                                                            // rolled back: B goes, A stays
        QVERIFY(!store.Insert(table::kCountKeys, {"卡密"}, {"A"}));  // refused, A stays
        QCOMPARE(store.Select(table::kCountKeys, {"卡密"})->size(), 1);
        QVERIFY(outer.Commit());
    }
    {
        StoreTransaction outer(store);
        QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"C"}));
    }  // never committed: C goes with it
    StoreFile f(Path());
    QCOMPARE(f.Rows("select 卡密 from 直接计数"), QStringList{"A"});
    QVERIFY(clock.delays.isEmpty());
}

void LocalStoreTest::commitWaitsForReadersAndLetsNothingIn_data() {
    QTest::addColumn<bool>("onNetwork");
    QTest::newRow("write-ahead log") << false;
    QTest::newRow("rollback journal, network folder") << true;
}

// Under the rollback journal a commit must wait for another program's readers; meanwhile a
// window event may run, and a change it starts then is refused rather than written into (or
// lost with) this commit. Under the write-ahead log the commit goes through at once while the
// reader keeps seeing the file as it was when it began.
void LocalStoreTest::commitWaitsForReadersAndLetsNothingIn() {
    QFETCH(bool, onNetwork);
    VirtualClock clock;
    LocalStore store(&clock);
    store.SetNetworkFolderCheck([onNetwork](const QString&) { return onNetwork; });
    QVERIFY(store.Open(dir->path()));
    QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"K0"}));  // the first write sets the mode
    QCOMPARE(store.WriteAheadLog(), !onNetwork);
    StoreFile reader(Path());
    QVERIFY(reader.Run("begin"));
    QCOMPARE(reader.Count(table::kCountKeys), 1);  // holds its read lock until it ends
    StoreResult during{true, 0, {}};
    clock.onDelay = [&](int) {
        if (clock.Elapsed() == 100)
            during = store.Insert(table::kCountKeys, {"卡密"}, {"DURING"});
        if (clock.Elapsed() == 300)
            reader.Run("commit");
    };
    const StoreResult r = store.Insert(table::kCountKeys, {"卡密"}, {"K1"});
    QVERIFY2(r.ok, qPrintable(r.error));
    if (onNetwork) {
        QCOMPARE(clock.Elapsed(), qint64(300));
        QVERIFY(!during.ok);
        QCOMPARE(during.failure, StoreFailure::Locked);
    } else {
        QCOMPARE(clock.Elapsed(), qint64(0));
        QCOMPARE(reader.Count(table::kCountKeys), 1);
        QVERIFY(reader.Run("commit"));
    }
    StoreFile f(Path());
    QCOMPARE(f.Rows("select 卡密 from 直接计数"), (QStringList{"K0", "K1"}));
}

void LocalStoreTest::unwritableStoreOpensReadOnly_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("file") << "file";
    QTest::newRow("folder") << "folder";
}

void LocalStoreTest::unwritableStoreOpensReadOnly() {
    QFETCH(QString, what);
    {
        LocalStore store;
        QVERIFY(store.Open(dir->path()));
        QCOMPARE(store.Access(), StoreAccess::Writable);
        QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"K1"}));
    }
    const QByteArray before = ReadBytes(Path());
    Unwritable unwritable(what == "file" ? Path() : dir->path());
    if (!unwritable.Holds())
        QSKIP("neither permissions nor the immutable attribute stop writes here");
    VirtualClock clock;
    LocalStore store(&clock);
    QVERIFY(store.Open(dir->path()));
    QCOMPARE(store.Access(), StoreAccess::ReadOnly);
    QCOMPARE(store.Select(table::kCountKeys, {"卡密"}), std::optional(QList<QStringList>{{"K1"}}));
    const StoreResult r = store.Insert(table::kCountKeys, {"卡密"}, {"K2"});
    QVERIFY(!r);
    QCOMPARE(r.failure, StoreFailure::ReadOnly);
    QVERIFY(store.TakeCountKeys("", "b", 1).isEmpty());
    QCOMPARE(store.LastFailure(), StoreFailure::ReadOnly);
    QVERIFY(clock.delays.isEmpty());
    QCOMPARE(ReadBytes(Path()), before);
}

void LocalStoreTest::writerKilledInTheMiddleIsRolledBack_data() {
    QTest::addColumn<bool>("wal");
    QTest::newRow("rollback journal") << false;
    QTest::newRow("write-ahead log") << true;
}

// A writer killed between changing pages of the file and its commit leaves a hot rollback
// journal, or frames without a commit in the write-ahead log. Opening must roll the first back
// (a look through a read-only connection cannot), and the store then holds exactly what its
// last commit left: under the log, the commit made just before the killed transaction too.
void LocalStoreTest::writerKilledInTheMiddleIsRolledBack() {
    QFETCH(bool, wal);
    {
        LocalStore store;
        QVERIFY(store.Open(dir->path()));
        QCOMPARE(store.InsertEach(table::kCountKeys, {"产品", "卡密", "使用"},
                                  {{"Q", "K1", "未用"}, {"Q", "K2", "未用"}}),
                 2);
    }
    const QByteArray before = ReadBytes(Path());
    QProcess writer;
    QStringList args{Path()};
    if (wal)
        args.append("wal");
    writer.start(QCoreApplication::applicationDirPath() + "/store-killed-writer", args);
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 86);  // ended in the middle of its transaction
    QVERIFY2(writer.readAllStandardOutput().contains("written"), writer.readAllStandardError());
    const QString journal = Path() + (wal ? "-wal" : "-journal");
    QVERIFY(QFileInfo(journal).size() > 0);
    if (!wal)
        QVERIFY(ReadBytes(Path()) != before);  // the killed transaction reached the file

    VirtualClock clock;
    LocalStore store(&clock);
    QVERIFY2(store.Open(dir->path()), qPrintable(store.LastError()));
    QCOMPARE(store.Access(), StoreAccess::Writable);
    const QStringList k1 =
        wal ? QStringList{"K1", "已用", "committed"} : QStringList{"K1", "未用", ""};
    QCOMPARE(store.Select(table::kCountKeys, {"卡密", "使用", "买家"}),
             std::optional(QList<QStringList>{k1, {"K2", "未用", ""}}));
    QCOMPARE(store.TakeCountKeys("Q", "b", 1), QStringList{wal ? "K2" : "K1"});
    QVERIFY(clock.delays.isEmpty());
    StoreFile f(Path());
    QCOMPARE(f.Rows("pragma integrity_check"), QStringList{"ok"});
    QCOMPARE(f.Count(table::kCountKeys), 2);
}

// From its first write the store runs under the write-ahead log (one flush per commit); closed,
// the file is back to the rollback journal it was made with, with nothing beside it, so a copy
// of MDBfahuo.mdb alone is whole. A store in a folder on the network keeps the rollback journal
// and says why.
void LocalStoreTest::journalModeFollowsTheFolder_data() {
    QTest::addColumn<bool>("onNetwork");
    QTest::newRow("local folder") << false;
    QTest::newRow("network folder") << true;
}

void LocalStoreTest::journalModeFollowsTheFolder() {
    QFETCH(bool, onNetwork);
    QStringList asked;
    {
        LocalStore store;
        store.SetNetworkFolderCheck([&](const QString& folder) {
            asked.append(folder);
            return onNetwork;
        });
        QVERIFY(store.Open(dir->path()));
        QCOMPARE(asked, QStringList{QDir(dir->path()).absolutePath()});
        QCOMPARE(store.JournalModeNote().contains(QDir::toNativeSeparators(dir->path())),
                 onNetwork);
        QVERIFY(!store.WriteAheadLog());  // nothing written yet: the file is as it was
        QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"K1"}));
        QCOMPARE(store.WriteAheadLog(), !onNetwork);
        QCOMPARE(QFileInfo::exists(Path() + "-wal"), !onNetwork);
        // Kept between commits, not made and removed at each.
        QCOMPARE(QFileInfo::exists(Path() + "-journal"), onNetwork);
        if (onNetwork)
            QVERIFY2(store.JournalModeNote().contains(QStringLiteral("回滚日志")),
                     qPrintable(store.JournalModeNote()));
        else
            QCOMPARE(store.JournalModeNote(), QString());
    }
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{LocalStore::FileName()});
    const QByteArray header = ReadBytes(Path()).left(20);
    QCOMPARE(int(header[18]), 1);  // read and written as a rollback-journal file
    QCOMPARE(int(header[19]), 1);
    StoreFile f(Path());
    QCOMPARE(f.Rows("PRAGMA journal_mode"), QStringList{"delete"});
    QCOMPARE(f.Rows("select 卡密 from 直接计数"), QStringList{"K1"});
}

void LocalStoreTest::storeLockedAtOpeningIsWaitedFor_data() {
    QTest::addColumn<int>("releasedAtMs");  // 0: never
    QTest::newRow("released after 6 s") << 6000;
    QTest::newRow("released after 50 s") << 50000;
    QTest::newRow("held for good") << 0;
}

// Another program holds the file locked when the program starts (a backup, a database tool):
// the opening waits for it, servicing the window, and says so in words when it waits in vain.
void LocalStoreTest::storeLockedAtOpeningIsWaitedFor() {
    QFETCH(int, releasedAtMs);
    {
        LocalStore store;
        QVERIFY(store.Open(dir->path()));
        QVERIFY(store.Insert(table::kCountKeys, {"产品", "卡密", "使用"}, {"Q", "K1", "未用"}));
    }
    StoreFile other(Path());
    QVERIFY(other.Run("begin exclusive"));
    QVERIFY(other.Run("update 直接计数 set 使用 = '已用'"));
    VirtualClock clock;
    int serviced = 0;
    clock.onDelay = [&](int) {
        ++serviced;
        if (releasedAtMs && clock.Elapsed() >= releasedAtMs && clock.Elapsed() - releasedAtMs < 200)
            other.Run("commit");
    };
    LocalStore store(&clock);
    const bool opened = store.Open(dir->path());
    if (releasedAtMs) {
        QVERIFY2(opened, qPrintable(store.LastError()));
        QVERIFY(clock.Elapsed() >= releasedAtMs);
        QVERIFY(clock.Elapsed() < releasedAtMs + 1000);
        QCOMPARE(store.Select(table::kCountKeys, {"使用"}),
                 std::optional(QList<QStringList>{{"已用"}}));
        QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"K2"}));
    } else {
        QVERIFY(!opened);
        QCOMPARE(store.LastFailure(), StoreFailure::Locked);
        QCOMPARE(clock.Elapsed(), qint64(LocalStore::kOpenWaitMs));
        QVERIFY2(store.LastError().contains(QStringLiteral("等了60秒仍未放开")),
                 qPrintable(store.LastError()));
        QVERIFY(other.Run("rollback"));
    }
    QVERIFY(serviced > 10);
}

// The file is handed to SQLite as an address: characters that mean something there must not.
void LocalStoreTest::storeInAnOddlyNamedFolderOpens() {
    // Every character a file URI gives a meaning to; '?' only where the system allows it in a
    // folder name (Windows does not).
    QString folder = dir->filePath(QStringLiteral("店 #1 ?a=b&c %20 100%"));
    if (!QDir().mkpath(folder))
        folder.remove(QLatin1Char('?'));
    QVERIFY(QDir().mkpath(folder));
    {
        LocalStore store;
        QVERIFY2(store.Open(folder), qPrintable(store.LastError()));
        QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"K1"}));
    }
    LocalStore store;
    QVERIFY2(store.Open(folder), qPrintable(store.LastError()));
    QCOMPARE(store.Select(table::kCountKeys, {"卡密"}), std::optional(QList<QStringList>{{"K1"}}));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{LocalStore::FileName()});
}

void LocalStoreTest::foreignSqlIsFoundAndNeverRuns_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("names");
    QTest::newRow("a trigger putting taken keys back")
        << QStringList{"create table loot(k text)",
                       "create trigger 回收 after update on 直接计数 begin "
                       "insert into loot values (new.卡密); "
                       "update 直接计数 set 使用 = '未用' where id = new.id; end"}
        << QStringLiteral("触发器 回收（表 直接计数）");
    QTest::newRow("a view and a trigger on the outbox")
        << QStringList{"create view \"all \"\"keys\"\"\" as select 卡密 from 卡密表",
                       "create trigger t_outbox before insert on 发件箱 begin select 1; end"}
        << QStringLiteral("触发器 t_outbox（表 发件箱）、视图 all \"keys\"");
    // A store made by hand without the unique key on 卡密 still opens and delivers: a key is
    // taken by its text, so every row holding it is marked at once.
    QTest::newRow("on a store without its unique keys")
        << QStringList{"alter table 直接计数 rename to old",
                       "create table 直接计数(id integer primary key autoincrement, 产品, 卡密, "
                       "使用, 买家, 备注)",
                       "insert into 直接计数 select * from old", "drop table old",
                       "create trigger 回收 after update on 直接计数 begin select 1; end"}
        << QStringLiteral("触发器 回收（表 直接计数）");
}

// SQL in the file that the program did not write is named when the store opens, and nothing
// the program does runs it: every change is refused (SQLite itself is told to refuse them) until
// it is removed, after which the store works as before.
void LocalStoreTest::foreignSqlIsFoundAndNeverRuns() {
    QFETCH(QStringList, statements);
    QFETCH(QString, names);
    {
        LocalStore store;
        QVERIFY(store.Open(dir->path()));
        QVERIFY(store.Audit().Clean());
        QVERIFY(store.Insert(table::kCountKeys, {"产品", "卡密", "使用"}, {"Q", "K1", "未用"}));
    }
    {
        StoreFile f(Path());
        for (const QString& s : statements)
            QVERIFY2(f.Run(s), qPrintable(s));
    }
    const QByteArray before = ReadBytes(Path());
    VirtualClock clock;
    LocalStore store(&clock);
    QVERIFY(store.Open(dir->path()));
    QCOMPARE(store.Audit().Names(), names);
    QVERIFY(store.WritesWithheld().contains(names));
    const StoreResult refused = store.Insert(table::kOutbox, {"发件箱"}, {"a@b.c"});
    QVERIFY(!refused);
    QCOMPARE(refused.failure, StoreFailure::Withheld);
    QVERIFY(store.TakeCountKeys("Q", "b", 1).isEmpty());
    QCOMPARE(store.LastFailure(), StoreFailure::Withheld);
    // Not even a statement past the store's own gate gets through.
    QVERIFY(!QSqlQuery(store.Database()).exec("update 直接计数 set 使用 = '已用'"));
    QCOMPARE(ReadBytes(Path()), before);

    const StoreResult removed = store.RemoveForeignSql();
    QVERIFY2(removed, qPrintable(removed.error));
    QVERIFY(store.Audit().Clean());
    QVERIFY(store.WritesWithheld().isEmpty());
    QCOMPARE(store.TakeCountKeys("Q", "b", 1), QStringList{"K1"});
    QVERIFY(store.Insert(table::kCardKeys, {"卡密"}, {"C1"}));
    StoreFile f(Path());
    QCOMPARE(f.Rows("select count(*) from sqlite_master where type in ('trigger', 'view')"),
             QStringList{"0"});
    QCOMPARE(f.Rows("select 使用 from 直接计数"), QStringList{"已用"});
    LocalStore again;
    QVERIFY(again.Open(dir->path()));
    QVERIFY(again.Audit().Clean());
}

// While another program holds the data folder the store opens for reading only, whatever the
// file allows, and makes not even a trial write.
void LocalStoreTest::writesWithheldForAnotherProgram() {
    {
        LocalStore store;
        QVERIFY(store.Open(dir->path()));
    }
    const QByteArray before = ReadBytes(Path());
    LocalStore store;
    store.WithholdWrites(QStringLiteral("另一个程序正在使用。"));
    QVERIFY(store.Open(dir->path()));
    const StoreResult r = store.Insert(table::kCountKeys, {"卡密"}, {"K1"});
    QCOMPARE(r.failure, StoreFailure::Withheld);
    QCOMPARE(r.error, QStringLiteral("另一个程序正在使用。"));
    QCOMPARE(store.RemoveForeignSql().failure, StoreFailure::Withheld);
    QCOMPARE(ReadBytes(Path()), before);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{LocalStore::FileName()});
    store.WithholdWrites({});
    QVERIFY(store.Insert(table::kCountKeys, {"卡密"}, {"K1"}));
}

QTEST_GUILESS_MAIN(LocalStoreTest)
#include "LocalStoreTest.moc"
