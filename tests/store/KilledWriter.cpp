// store-killed-writer STORE [wal]: a program that dies in the middle of a write, as a power cut
// or the task manager would end the window. It opens the store as the program does, marks every
// count key used and adds many more in one transaction, with a page cache so small that the
// changed pages reach the file before the commit, and then ends at once, with no cleanup of any
// kind (as SIGKILL or TerminateProcess would): the file is left half-changed beside a hot
// rollback journal. With "wal" it runs under the write-ahead log as the program delivers, and
// first commits one change (the key K1 given to "committed"), which must outlive it.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

// The status the test expects from a writer that really ended in the middle.
constexpr int kKilled = 86;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool wal = argc == 3 && qstrcmp(argv[2], "wal") == 0;
    if (argc != 2 && !wal) {
        std::fprintf(stderr, "usage: store-killed-writer STORE [wal]\n");
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    auto run = [&q](const QString& statement) {
        if (q.exec(statement))
            return true;
        std::fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(q.lastError().text()));
        return false;
    };
    if (wal && (!run(QStringLiteral("PRAGMA journal_mode = WAL")) ||
                !run(QStringLiteral("PRAGMA synchronous = FULL")) ||
                !run(QStringLiteral("UPDATE \"直接计数\" SET \"使用\" = '已用', \"买家\" = "
                                    "'committed' WHERE \"卡密\" = 'K1'"))))
        return 1;
    if (!run(QStringLiteral("PRAGMA cache_size = 8")) || !run(QStringLiteral("BEGIN IMMEDIATE")) ||
        !run(QStringLiteral("UPDATE \"直接计数\" SET \"使用\" = '已用', \"买家\" = 'killed'")))
        return 1;
    q.prepare(
        QStringLiteral("INSERT INTO \"直接计数\"(\"产品\", \"卡密\", \"使用\") VALUES (?, ?, ?)"));
    for (int i = 0; i < 4000; ++i) {
        q.addBindValue(QStringLiteral("killed"));
        q.addBindValue(QStringLiteral("K%1-").arg(i) + QString(200, QLatin1Char('x')));
        q.addBindValue(QStringLiteral("未用"));
        if (!q.exec())
            return 1;
    }
    std::printf("written\n");
    std::fflush(stdout);
    std::_Exit(kKilled);
}
