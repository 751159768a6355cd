// The seller's backup: a copy through SQLite's backup interface must be a whole, consistent
// store even when deliveries (of this program or of another) write while it is made.
#include <QtTest>

#include "StoreFixture.h"
#include "store/LocalStore.h"
#include "store/StoreBackup.h"
#include "store/StoreSchema.h"

using namespace fahuo;
using namespace fahuo::test;

class StoreBackupTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void copyIsConsistentWhileDeliveriesWrite();
    void nothingIsReplaced_data();
    void nothingIsReplaced();

  private:
    QString Path() const { return dir->filePath(LocalStore::FileName()); }
    std::unique_ptr<QTemporaryDir> dir;
};

namespace {

const QString kKeys = QStringLiteral("select 卡密, 使用, 买家 from 直接计数 order by id");

}  // namespace

void StoreBackupTest::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void StoreBackupTest::copyIsConsistentWhileDeliveriesWrite() {
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    // Enough keys for the copy to take several steps.
    QStringList keys;
    for (int i = 0; i < 150000; ++i)
        keys.append(QStringLiteral("KEY-%1-%2").arg(i, 6, 10, QLatin1Char('0')).arg(i * 7919));
    QCOMPARE(store.InsertKeys(table::kCountKeys, "卡密", keys, {"产品", "使用"}, {"号", kUnused})
                 .rowsAffected,
             keys.size());
    StoreFile other(Path());
    int steps = 0;
    const QString target = dir->filePath("copy.mdb");
    // Between the steps of the copy: this program delivers, and once another program does.
    const StoreResult copied = BackupStore(store, target, [&] {
        ++steps;
        QCOMPARE(store.TakeCountKeys("号", QStringLiteral("本程序%1").arg(steps), 3).size(), 3);
        if (steps == 1)
            QVERIFY(
                other.Run("update 直接计数 set 使用='已用', 买家='别的程序' where id in "
                          "(select id from 直接计数 where 使用='未用' order by id desc limit 5)"));
    });
    QVERIFY2(copied, qPrintable(copied.error));
    QVERIFY(steps >= 3);
    QVERIFY(!QFile::exists(target + ".part"));
    QVERIFY(!QFile::exists(target + "-journal"));
    StoreFile copy(target);
    QCOMPARE(copy.Rows("PRAGMA integrity_check"), QStringList{"ok"});
    QCOMPARE(copy.Rows(kKeys), other.Rows(kKeys));
    QCOMPARE(copy.Rows("select count(*) from 直接计数 where 买家='别的程序'"), QStringList{"5"});
    // The copy is a store the program opens as it is.
    LocalStore reopened;
    QVERIFY2(reopened.OpenExisting(target), qPrintable(reopened.LastError()));
}

void StoreBackupTest::nothingIsReplaced_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("an existing file") << "kept.txt";
    QTest::newRow("the store itself") << LocalStore::FileName();
    QTest::newRow("a folder that is not there") << "missing/copy.mdb";
}

void StoreBackupTest::nothingIsReplaced() {
    QFETCH(QString, target);
    LocalStore store;
    QVERIFY(store.Open(dir->path()));
    QVERIFY(WriteBytes(dir->filePath("kept.txt"), "the seller's file"));
    const QByteArray storeBefore = ReadBytes(Path());
    const StoreResult copied = BackupStore(store, dir->filePath(target), [] {});
    QVERIFY(!copied);
    QVERIFY(!copied.error.isEmpty());
    QCOMPARE(ReadBytes(dir->filePath("kept.txt")), QByteArray("the seller's file"));
    QCOMPARE(ReadBytes(Path()), storeBefore);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter(".part"),
             QStringList{});
}

QTEST_GUILESS_MAIN(StoreBackupTest)
#include "StoreBackupTest.moc"
