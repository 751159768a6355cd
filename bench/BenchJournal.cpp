// bench_journal: what remembering every delivery costs. (a) The store work of one delivery with
// the journal (look the order up, take its key and write its row in one transaction, then save
// the outcomes of its steps) beside taking the key alone, as deliveries did before the journal,
// alternating in the same run on the same store. (b) The journal page's first screen: one batch
// of the newest rows, with and without filters, over a journal of many orders.
// (c) `fahuo-cli journal` over the whole journal beside `sqlite3 -json` of the same rows, with
// its peak memory.
// Usage: bench_journal [--dir FOLDER] [--keys N] [--rows N] [--orders N] [--rounds N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include "BenchFigures.h"
#include "engine/Deliveries.h"
#include "engine/Signatures.h"
#include "store/DeliveryJournal.h"
#include "store/DeliveryMethod.h"
#include "store/LocalStore.h"
#include "store/StoreSchema.h"
#include "store/StoreTableModel.h"
#include "text/DateTimeText.h"

using namespace fahuo;
using namespace fahuo::bench;

namespace {

const QString kProduct = QStringLiteral("QQ号码 秒发 直接计数");
const QString kOtherProduct = QStringLiteral("【自动发货】Office 2021 专业版激活密钥");

QString OrderNumber(int n) {
    return QStringLiteral("2024%1").arg(n, 12, 10, QLatin1Char('0'));
}

QString Buyer(int n) {
    // About a hundred orders per buyer, as a shop with returning buyers has.
    return QStringLiteral("tb买家%1").arg(n % 1000, 4, 10, QLatin1Char('0'));
}

// An order of the count-key product as the order list gives it, before any key is taken.
JournalEntry NewEntry(int n) {
    JournalEntry e;
    e.orderNumber = OrderNumber(n);
    e.orderId = QString::number(900000000 + n);
    e.buyerNick = Buyer(n);
    e.buyerEmail = QStringLiteral("buyer%1@qq.com").arg(n % 1000);
    e.itemTitle = n % 3 ? kProduct : kOtherProduct;
    e.unitPrice = QStringLiteral("1.00");
    e.quantity = 1;
    e.amount = QStringLiteral("1.00");
    e.productTitle = e.itemTitle;
    e.method = method::kDirectCount;
    e.keysOwed = 1;
    e.remoteRow.state = step::kNone;
    e.firstDelivered = e.lastAttempt = FormatDateTime(QDateTime::currentDateTime());
    e.attempts = 1;
    return e;
}

// The steps' outcomes and the mail as a delivery leaves them; every twentieth order with a
// refused mail and every fiftieth with a chat that failed, so the problem filter has something
// to find.
void FinishSteps(JournalEntry& e, int n) {
    e.keysText = KeysTextOf(e);
    e.mailTo = e.buyerEmail;
    e.mailSubject = QStringLiteral("QQ号码（订单%1）").arg(e.orderNumber);
    e.mailBody = QStringLiteral("%1您好，您的号码如下（号码----密码）：\r\n%2")
                     .arg(e.buyerNick, e.keysText) +
                 LongSignature();
    e.mailAttachment = QStringLiteral("号码.txt");
    e.mail = n % 20 ? StepOutcome{step::kSent,
                                  QStringLiteral("由 shop@demo.example 发往 %1").arg(e.mailTo)}
                    : StepOutcome{step::kFailed, QStringLiteral("550 Mailbox unavailable")};
    e.consignment = {step::kConfirmed, {}};
    e.chatText =
        QStringLiteral("\r\n\r\n%1，号码已发邮箱，请查收。").arg(e.buyerNick) + ShortSignature();
    e.chat = n % 50 ? StepOutcome{step::kTyped, {}}
                    : StepOutcome{step::kFailed, QStringLiteral("没有找到千牛聊天窗口")};
}

KeyRequest OneCountKey(const JournalEntry& e) {
    return {KeyRequest::Kind::CountKeys, e.itemTitle, {}, 1};
}

void Fail(const QString& what) {
    std::fprintf(stderr, "bench_journal: %s\n", qPrintable(what));
    std::exit(1);
}

// n unused count keys, split over the two products, in one transaction.
void FillKeys(LocalStore& store, int n) {
    const StoreResult r =
        FillCountKeys(store, n, [](int i) { return i % 3 ? kProduct : kOtherProduct; });
    if (!r || r.rowsAffected != n)
        Fail(QStringLiteral("filling the keys: %1").arg(r.error));
}

// n journal rows of past deliveries, written as the deliveries write them (the row, then the
// outcomes), in one transaction.
void FillJournal(LocalStore& store, DeliveryJournal& journal, int n) {
    StoreTransaction transaction(store);
    for (int i = 1; i <= n; ++i) {
        JournalEntry e = NewEntry(i);
        if (const StoreResult r = journal.Start(e, {}); !r)
            Fail(QStringLiteral("filling the journal: %1").arg(r.error));
        e.keys = {QStringLiteral("old%1----pw").arg(i)};
        FinishSteps(e, i);
        if (const StoreResult r = journal.Save(e); !r)
            Fail(QStringLiteral("filling the journal: %1").arg(r.error));
    }
    if (!transaction.Commit())
        Fail(QStringLiteral("filling the journal: %1").arg(store.LastError()));
}

void PrintSpread(const char* what, const Spread& s, const QString& note = {}) {
    std::printf("  %-46s median %7.3f ms   p90 %7.3f ms   %s\n", what, s.median, s.p90,
                qPrintable(note));
}

// One delivery's store work with the journal, as the deliveries do it; the times of its parts.
struct JournaledTimes {
    QList<double> lookUp, start, save, total;
};

void DeliverJournaled(DeliveryJournal& journal, int n, JournaledTimes& times,
                      const std::function<void()>& beforeSave) {
    QElapsedTimer part;
    part.start();
    const JournalEntry order = NewEntry(n);
    if (journal.Find(order.orderNumber, order.orderId) || !journal.LastError().isEmpty() ||
        !journal.Ready())
        Fail(QStringLiteral("order %1 looked up: %2").arg(order.orderNumber, journal.LastError()));
    times.lookUp.append(MsSince(part));
    part.restart();
    JournalEntry entry = order;
    if (const StoreResult r = journal.Start(entry, OneCountKey(entry));
        !r || entry.keys.size() != 1)
        Fail(QStringLiteral("journaled delivery %1: %2").arg(n).arg(r.error));
    times.start.append(MsSince(part));
    FinishSteps(entry, n);
    beforeSave();
    part.restart();
    if (const StoreResult r = journal.Save(entry); !r)
        Fail(QStringLiteral("saving delivery %1: %2").arg(n).arg(r.error));
    times.save.append(MsSince(part));
    times.total.append(times.lookUp.last() + times.start.last() + times.save.last());
}

double DeliverWithoutJournal(LocalStore& store, int n) {
    const JournalEntry order = NewEntry(n);
    QElapsedTimer t;
    t.start();
    const QStringList keys = store.TakeCountKeys(order.itemTitle, order.buyerNick, 1);
    const double ms = MsSince(t);
    if (keys.size() != 1)
        Fail(QStringLiteral("key for order %1: %2").arg(n).arg(store.LastError()));
    return ms;
}

// The first batch of the journal page under a filter: the best and the median of a few reads.
void FirstScreen(DeliveryJournal& journal, const char* what, const JournalFilter& filter) {
    QList<double> list, count;
    qsizetype rows = 0;
    qint64 matching = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        rows = journal.List(filter, 0, StoreTableModel::kBatchRows).size();
        list.append(MsSince(t));
        t.restart();
        matching = journal.Count(filter);
        count.append(MsSince(t));
    }
    std::printf("  %-34s %4lld rows  first %7.1f ms  median %7.1f ms   (count of %lld: %.1f ms)\n",
                what, qlonglong(rows), list.first(), SpreadOf(list).median, qlonglong(matching),
                SpreadOf(count).median);
    std::fflush(stdout);
}

// The store's disk settings for one comparison, as whole statements (a pragma takes no bound
// values): the journal mode, and how hard a commit flushes when it takes keys and when it saves
// the outcomes. An empty statement leaves the store as it opened.
struct DiskSettings {
    QString name;
    QString journalMode;
    QString takingSync;
    QString savingSync;
};

void Exec(LocalStore& store, const QString& statement) {
    QSqlQuery q(store.Database());
    if (!statement.isEmpty() && !q.exec(statement))
        Fail(QStringLiteral("%1: %2").arg(statement, q.lastError().text()));
}

QString Read(LocalStore& store, const QString& pragma) {
    QSqlQuery q(store.Database());
    if (!q.exec(pragma) || !q.next())
        Fail(QStringLiteral("%1: %2").arg(pragma, q.lastError().text()));
    return q.value(0).toString();
}

// Alternating, so both ways meet the same store, the same cache and the same disk.
void Compare(LocalStore& store, DeliveryJournal& journal, int orders, int* next,
             const DiskSettings& disk) {
    std::printf(
        "\n(a) store work of one delivery of one count key, %d orders each way, "
        "alternating;\n    %s\n",
        orders, qPrintable(disk.name));
    const QString folder = store.DataDir();
    const Spread flushBefore = FlushCost(folder);
    Exec(store, disk.journalMode);
    JournaledTimes journaled;
    QList<double> keyOnly;
    for (int i = 0; i < orders; ++i) {
        Exec(store, disk.takingSync);
        DeliverJournaled(journal, ++*next, journaled, [&] { Exec(store, disk.savingSync); });
        Exec(store, disk.takingSync);
        keyOnly.append(DeliverWithoutJournal(store, ++*next));
    }
    const Spread flushAfter = FlushCost(folder);
    std::printf(
        "  one flush to this disk (4 KiB write + fsync): median %.3f ms before, %.3f ms "
        "after\n",
        flushBefore.median, flushAfter.median);
    const Spread with = SpreadOf(journaled.total);
    const Spread without = SpreadOf(keyOnly);
    PrintSpread("without the journal: TakeCountKeys", without);
    PrintSpread("with the journal: look-up + Start + Save", with);
    PrintSpread("  of which the look-up (Find, Ready)", SpreadOf(journaled.lookUp));
    PrintSpread("  of which Start (keys and row, one commit)", SpreadOf(journaled.start));
    PrintSpread("  of which Save of the outcomes (one commit)", SpreadOf(journaled.save));
    std::printf("  the journal adds: median %.3f ms, p90 %.3f ms (target: at most 2 ms)\n",
                with.median - without.median, with.p90 - without.p90);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const WorkFolder folder(args);
    const int keyCount = IntOption(args, QStringLiteral("--keys"), 100000);
    const int rowCount = IntOption(args, QStringLiteral("--rows"), 100000);
    const int orders = IntOption(args, QStringLiteral("--orders"), 1000);
    const int rounds = IntOption(args, QStringLiteral("--rounds"), 3);
    if (keyCount < 9 * orders)
        Fail(QStringLiteral("--keys must be at least nine times --orders"));

    const QString dataDir = folder.Sub(QStringLiteral("journal"));
    QFile::remove(QDir(dataDir).filePath(LocalStore::FileName()));
    LocalStore store;
    if (!store.Open(dataDir))
        Fail(QStringLiteral("cannot open a store in %1: %2").arg(dataDir, store.LastError()));
    QString error;
    if (!DeliveryJournal::EnsureTables(store, &error))
        Fail(QStringLiteral("journal tables: %1").arg(error));
    DeliveryJournal journal(store);

    QElapsedTimer t;
    t.start();
    FillKeys(store, keyCount);
    const double keysMs = MsSince(t);
    t.restart();
    FillJournal(store, journal, rowCount);
    const double rowsMs = MsSince(t);
    std::printf("store %s: %d unused count keys (%.1f s), %d journal rows (%.1f s), %.0f MB\n",
                qPrintable(QDir(dataDir).filePath(LocalStore::FileName())), keyCount, keysMs / 1000,
                rowCount, rowsMs / 1000,
                double(QFileInfo(QDir(dataDir).filePath(LocalStore::FileName())).size()) / 1e6);

    std::printf("\n(b) the journal page's first screen: newest %d rows of %d\n",
                StoreTableModel::kBatchRows, rowCount);
    FirstScreen(journal, "no filter", {});
    FirstScreen(journal, "order number, one order", {OrderNumber(rowCount / 2), {}, {}, false});
    FirstScreen(journal, "order number, no such order", {QStringLiteral("不存在"), {}, {}, false});
    FirstScreen(journal, "buyer, about 1 in 1000", {{}, Buyer(7), {}, false});
    FirstScreen(journal, "product, 1 in 3", {{}, {}, kOtherProduct, false});
    FirstScreen(journal, "only orders with a problem", {{}, {}, {}, true});
    FirstScreen(journal, "buyer and problems, no such order",
                {{}, QStringLiteral("nobody"), {}, true});
    std::printf("  target: under 100 ms\n");

    // (c) fahuo-cli journal over the whole journal beside the sqlite3 shell's own JSON of the
    // same rows, on the same file, alternating.
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath("fahuo-cli");
    const QString storePath = QDir(dataDir).filePath(LocalStore::FileName());
    std::printf("\n(c) fahuo-cli journal over %d rows against sqlite3 -json, %d rounds\n", rowCount,
                rounds);
    Ratios printing;
    long peakKb = 0;
    for (int round = 1; round <= rounds; ++round) {
        const bool shellFirst = round % 2 == 0;
        auto shell = [&] {
            return RunProgram(QStringLiteral("sqlite3"),
                              {QStringLiteral("-json"), storePath,
                               QStringLiteral("SELECT * FROM 发货记录 ORDER BY id")},
                              {}, folder.Sub("out") + QStringLiteral("/shell.json"));
        };
        Spent sh;
        if (shellFirst)
            sh = shell();
        const Spent own =
            RunProgram(cli, {QStringLiteral("journal"), QStringLiteral("--data-dir"), dataDir}, {},
                       folder.Sub("out") + QStringLiteral("/cli.json"));
        if (!shellFirst)
            sh = shell();
        if (!own.ok || !sh.ok)
            Fail(QStringLiteral("fahuo-cli journal or the shell failed"));
        PrintRound(round, own, sh);
        std::printf("             peak memory: fahuo-cli %.1f MB, sqlite3 %.1f MB\n",
                    own.peakKb / 1024.0, sh.peakKb / 1024.0);
        printing.Add(own, sh);
        peakKb = std::max(peakKb, own.peakKb);
    }
    printing.Print("fahuo-cli journal against sqlite3 -json", 2.0);
    std::printf("  fahuo-cli journal peak memory: %.1f MB at most (target < 50 MB)\n",
                peakKb / 1024.0);

    // (a) The journal mode, decided by figures: a delivery's store work under the write-ahead
    // log the store runs under and under the rollback journal a network folder keeps, both
    // flushing fully at every commit, in one run; then without any flush, which shows what the
    // statements alone cost.
    const QString modeBefore = Read(store, QStringLiteral("PRAGMA journal_mode"));
    int next = rowCount;
    Compare(store, journal, orders, &next,
            {QStringLiteral("write-ahead log as the store runs (journal_mode %1), synchronous FULL")
                 .arg(modeBefore),
             {},
             QStringLiteral("PRAGMA synchronous = FULL"),
             QStringLiteral("PRAGMA synchronous = FULL")});
    Compare(
        store, journal, orders, &next,
        {QStringLiteral("rollback journal kept between commits, as on a network folder "
                        "(journal_mode persist), synchronous FULL"),
         QStringLiteral("PRAGMA journal_mode = PERSIST"),
         QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("PRAGMA synchronous = FULL")});
    Exec(store, QStringLiteral("PRAGMA journal_mode = ") + modeBefore);
    Compare(store, journal, orders, &next,
            {QStringLiteral("no flush to disk at all (synchronous OFF): the statements alone"),
             {},
             QStringLiteral("PRAGMA synchronous = OFF"),
             QStringLiteral("PRAGMA synchronous = OFF")});
    Exec(store, QStringLiteral("PRAGMA synchronous = FULL"));
    return 0;
}
