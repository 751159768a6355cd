// fahuo-cli pass killed at many points (strace delivers SIGKILL at the Nth fdatasync, pwrite64,
// write, sendto or connect of a thread) over a shop of every method, then started again until
// the shop is delivered, as a seller would after a power cut. What must hold whatever the point:
// no key in two orders' mails, no order with two key sets, every used key in exactly one journal
// row, no row twice on the seller's MySQL, every order delivered in the end (or, killed just
// before the mail's end went out, left to the seller with the mail marked unknown).
//
// FAHUO_CRASH_KILLS=N sets how many kill points are tried (default 24, spread over the syscalls;
// as many as the clean run makes for every point); FAHUO_CRASH_POINTS=fdatasync:3,write:40 tries
// just those. The figures are printed whatever the outcome.
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>
#include <cstdio>

#include "CrashShop.h"
#include "support/Peers.h"
#include "support/SavedMails.h"

using namespace fahuo::test;

namespace {

struct KillPoint {
    QString syscall;  // empty: no kill
    int n = 0;
    QString Text() const {
        return syscall.isEmpty() ? QStringLiteral("no kill")
                                 : QStringLiteral("%1:%2").arg(syscall).arg(n);
    }
};

// What one run left behind, read as soon as it was over.
struct RunOutcome {
    int run = 0;
    KillPoint point;
    bool killed = false;
    int restarts = 0;
    QStringList failedRestarts;  // what a restart that did not run said
    QList<CrashOrder> orders;
    QJsonArray journal;
    QStringList usedKeys;
    QJsonArray simOrders;
    QJsonArray consignments;
};

struct Finding {
    QString invariant;
    QString point;
    QString detail;
};

const QString kKeyTwice = QStringLiteral("no key in two orders' mails");
const QString kTwoKeySets = QStringLiteral("no order with two key sets");
const QString kUsedKeyRows = QStringLiteral("every used key in exactly one journal row");
const QString kMysqlTwice = QStringLiteral("no MySQL row twice");
const QString kDelivered = QStringLiteral("every order delivered in the end");
const QString kRestarts = QStringLiteral("every restart runs");

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The most calls of each syscall that one thread made, from an strace -f log: the counter of
// when=N runs per thread.
QMap<QString, int> CallsPerThread(const QString& log) {
    QFile file(log);
    QMap<QString, int> most;
    if (!file.open(QIODevice::ReadOnly))
        return most;
    QHash<QString, int> perThread;
    static const QRegularExpression call(QStringLiteral("^(\\d+)\\s+(\\w+)\\("));
    while (!file.atEnd()) {
        const QRegularExpressionMatch m = call.match(QString::fromUtf8(file.readLine()));
        if (!m.hasMatch() || !CrashShop::TracedSyscalls().contains(m.captured(2)))
            continue;
        const int n = ++perThread[m.captured(1) + ' ' + m.captured(2)];
        most[m.captured(2)] = std::max(most.value(m.captured(2)), n);
    }
    return most;
}

// Kill points spread over each syscall's range, its first and last call included, the commits'
// flushes weighed most; every point when the budget allows.
QList<KillPoint> ChooseKillPoints(const QMap<QString, int>& calls, int budget) {
    const QMap<QString, int> weights = {
        {"fdatasync", 4}, {"pwrite64", 3}, {"write", 3}, {"sendto", 1}, {"connect", 1}};
    int total = 0, weightSum = 0;
    for (auto it = calls.begin(); it != calls.end(); ++it) {
        total += it.value();
        weightSum += weights.value(it.key(), 1);
    }
    QList<KillPoint> points;
    for (auto it = calls.begin(); it != calls.end(); ++it) {
        const int m = it.value();
        int k =
            budget >= total
                ? m
                : std::max(
                      1, int(std::lround(double(budget) * weights.value(it.key(), 1) / weightSum)));
        k = std::min(k, m);
        for (int i = 0; i < k; ++i) {
            const int n =
                k == 1 ? (m + 1) / 2 : 1 + int(std::lround(double(i) * (m - 1) / (k - 1)));
            points.append({it.key(), n});
        }
    }
    return points;
}

QList<KillPoint> GivenKillPoints(const QString& text) {
    QList<KillPoint> points;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList p = part.trimmed().split(QLatin1Char(':'));
        if (p.size() == 2 && p[1].toInt() > 0)
            points.append({p[0], p[1].toInt()});
    }
    return points;
}

// Whether the saved mails hold one for every order of the run (their file names carry the
// recipient).
bool EveryOrderMailed(const QList<CrashOrder>& orders) {
    const QStringList names =
        QDir(qEnvironmentVariable("FAHUO_SMTP_MAILDIR")).entryList({"*.eml"}, QDir::Files);
    for (const CrashOrder& o : orders) {
        if (names.filter(QLatin1Char('-') + o.email + QStringLiteral(".eml")).isEmpty())
            return false;
    }
    return true;
}

bool EveryOrderShipped(TaobaoSim& sim) {
    for (const QJsonValue& o : sim.Orders()) {
        if (!o[QStringLiteral("shipped")].toBool())
            return false;
    }
    return true;
}

QSet<QString> KeysIn(const SavedMail& mail, const QStringList& allKeys) {
    QString text = mail.text;
    for (const auto& attachment : mail.attachments)
        text += QString::fromLatin1(attachment.second);
    QSet<QString> found;
    for (const QString& key : allKeys) {
        if (text.contains(key))
            found.insert(key);
    }
    return found;
}

QSet<QString> KeySet(const QJsonValue& row) {
    QSet<QString> keys;
    for (const QJsonValue& k : row[QStringLiteral("keys")].toArray())
        keys.insert(k.toString());
    return keys;
}

QString Listed(const QSet<QString>& keys) {
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return QLatin1Char('[') + sorted.join(QLatin1Char(' ')) + QLatin1Char(']');
}

}  // namespace

class CrashTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void killedAnywhereDeliversEveryOrderOnce();

  private:
    RunOutcome RunOnce(int run, const KillPoint& point, const QString& traceLog = {});
    void Check(const RunOutcome& r, const QHash<QString, QList<SavedMail>>& mailsTo,
               const QStringList& mysql);
    void Found(const QString& invariant, const RunOutcome& r, const QString& detail) {
        findings_.append({invariant, r.point.Text(), detail});
    }

    std::unique_ptr<CrashShop> shop_;
    QStringList allKeys_;
    QList<Finding> findings_;
    QStringList leftToSeller_;  // orders whose mail the program cannot know was sent
};

void CrashTest::initTestCase() {
    if (qEnvironmentVariableIsEmpty("FAHUO_SMTP_MAILDIR"))
        FAHUO_PEER_MISSING("needs the SMTP server of ./test (FAHUO_SMTP_*)");
    if (!MariaDb::Available())
        FAHUO_PEER_MISSING("needs the MariaDB of ./test (FAHUO_MYSQL_*)");
    if (QStandardPaths::findExecutable("strace").isEmpty())
        FAHUO_PEER_MISSING("needs strace (scripts/setup installs it)");
    shop_ = std::make_unique<CrashShop>();
    QString error;
    QVERIFY2(shop_->Open(&error), qPrintable(error));
    allKeys_ = shop_->AllKeys();
    QVERIFY(allKeys_.size() > 40);
    // A key found in a mail must be that key, not a part of a longer one.
    for (const QString& a : allKeys_)
        for (const QString& b : allKeys_)
            QVERIFY2(a == b || !b.contains(a), qPrintable(a + " in " + b));
}

RunOutcome CrashTest::RunOnce(int run, const KillPoint& point, const QString& traceLog) {
    RunOutcome r;
    r.run = run;
    r.point = point;
    r.orders = shop_->OrdersOf(run);
    const QString folder = shop_->Prepare(run);
    const Started first = shop_->Pass(folder, point.syscall, point.n, traceLog);
    r.killed = first.killed;
    if (!first.killed && first.exitCode != 0)
        r.failedRestarts.append(QStringLiteral("the first pass: ") + QString::fromUtf8(first.err));
    // Started again, as the seller would, until the shop is delivered.
    for (int i = 0; i < 4 && !(EveryOrderShipped(shop_->sim()) && EveryOrderMailed(r.orders));
         ++i) {
        const Started again = shop_->Pass(folder);
        ++r.restarts;
        if (again.exitCode != 0)
            r.failedRestarts.append(QString::fromUtf8(again.err).trimmed());
    }
    r.journal = CrashShop::Journal(folder);
    r.usedKeys = CrashShop::UsedKeys(folder);
    r.simOrders = shop_->sim().Orders();
    r.consignments = shop_->sim().Consignments();
    return r;
}

void CrashTest::Check(const RunOutcome& r, const QHash<QString, QList<SavedMail>>& mailsTo,
                      const QStringList& mysql) {
    for (const QString& said : r.failedRestarts)
        Found(kRestarts, r, said.left(300));

    QHash<QString, QSet<QString>> ordersOfKey;  // key -> orders whose mails hold it
    QHash<QString, int> rowsOfKey;              // key -> journal rows holding it
    for (const QJsonValue& row : r.journal)
        for (const QString& key : KeySet(row))
            ++rowsOfKey[key];

    for (const CrashOrder& o : r.orders) {
        const QString who = QStringLiteral("%1/%2 (%3)").arg(o.number, o.orderId, o.method);
        QList<QJsonValue> rows;
        for (const QJsonValue& row : r.journal) {
            if (row[QStringLiteral("orderNumber")].toString() == o.number &&
                (row[QStringLiteral("orderId")].toString().isEmpty() ||
                 row[QStringLiteral("orderId")].toString() == o.orderId))
                rows.append(row);
        }
        // A trade's sub-orders go to one buyer: their mails are told apart by the subject.
        QList<SavedMail> mails;
        for (const SavedMail& m : mailsTo.value(o.email)) {
            if (m.subject.contains(o.subjectMark))
                mails.append(m);
        }

        // Key sets: the journal's and each mail's must be one and the same.
        QSet<QSet<QString>> sets;
        for (const QJsonValue& row : rows)
            sets.insert(KeySet(row));
        for (const SavedMail& m : mails) {
            const QSet<QString> keys = KeysIn(m, allKeys_);
            sets.insert(keys);
            for (const QString& k : keys)
                ordersOfKey[k].insert(o.number + QLatin1Char('/') + o.orderId);
        }
        if (sets.size() > 1) {
            QStringList listed;
            for (const QSet<QString>& s : sets)
                listed.append(Listed(s));
            Found(kTwoKeySets, r,
                  QStringLiteral("%1: %2 journal row(s), %3 mail(s), key sets %4")
                      .arg(who)
                      .arg(rows.size())
                      .arg(mails.size())
                      .arg(listed.join(QStringLiteral(" / "))));
        }

        // Delivered: shipped on the sim, consigned, mailed, every key owed (or its MySQL row).
        QStringList missing;
        for (const QJsonValue& so : r.simOrders) {
            if (so[QStringLiteral("orderNumber")].toString() == o.number &&
                so[QStringLiteral("orderId")].toString() == o.orderId &&
                !so[QStringLiteral("shipped")].toBool())
                missing.append(QStringLiteral("not shipped on taobao-sim"));
        }
        bool consigned = false;
        for (const QJsonValue& c : r.consignments)
            consigned = consigned || (c[QStringLiteral("orderId")].toString() == o.orderId &&
                                      c[QStringLiteral("shipped")].toBool());
        if (!consigned)
            missing.append(QStringLiteral("no consignment taken"));
        // Killed between writing down that the mail's end is being sent and sending it: no
        // program can know whether the buyer has it, so the row waits for the seller (重发邮件)
        // with the mail marked unknown. That is an honest outcome, counted apart, not a loss.
        const bool mailLeftToSeller =
            mails.isEmpty() && !rows.isEmpty() &&
            rows.last()[QStringLiteral("mail")].toString() == QStringLiteral("unknown") &&
            rows.last()[QStringLiteral("status")].toString() == QStringLiteral("waiting");
        if (mailLeftToSeller)
            leftToSeller_.append(QStringLiteral("%1 at %2").arg(who, r.point.Text()));
        else if (mails.isEmpty())
            missing.append(QStringLiteral("no mail"));
        if (rows.isEmpty()) {
            missing.append(QStringLiteral("no journal row"));
        } else {
            const QJsonValue& row = rows.last();
            const qint64 owed = row[QStringLiteral("keysOwed")].toInteger();
            const qint64 got = row[QStringLiteral("keys")].toArray().size();
            const bool takesKeys = o.method == QStringLiteral("直接计数") ||
                                   o.method.startsWith(QStringLiteral("卡密"));
            if (takesKeys && (owed == 0 || got < owed))
                missing.append(QStringLiteral("%1 of %2 keys").arg(got).arg(owed));
            if (takesKeys && !mails.isEmpty() &&
                KeysIn(mails.last(), allKeys_).size() < std::max<qint64>(owed, 1))
                missing.append(QStringLiteral("the last mail lacks keys"));
        }
        const bool website = o.method.contains(QStringLiteral("网验"));
        if (website && !mysql.contains(o.number))
            missing.append(QStringLiteral("no MySQL row"));
        // What the journal says of the mail, so that a mail never sent can be told from one
        // the program thinks it sent.
        if (!missing.isEmpty() && !rows.isEmpty() && mails.isEmpty())
            missing.append(QStringLiteral("journal: mail %1 %2, status %3")
                               .arg(rows.last()[QStringLiteral("mail")].toString(),
                                    rows.last()[QStringLiteral("mailDetail")].toString(),
                                    rows.last()[QStringLiteral("status")].toString()));
        if (!missing.isEmpty())
            Found(kDelivered, r, who + ": " + missing.join(QStringLiteral(", ")));
        if (website && mysql.count(o.number) > 1)
            Found(kMysqlTwice, r,
                  QStringLiteral("%1: %2 rows").arg(who).arg(mysql.count(o.number)));
    }

    for (auto it = ordersOfKey.begin(); it != ordersOfKey.end(); ++it) {
        if (it.value().size() > 1) {
            QStringList orders(it.value().begin(), it.value().end());
            orders.sort();
            Found(kKeyTwice, r, it.key() + " mailed to " + orders.join(QStringLiteral(", ")));
        }
    }
    for (const QString& key : r.usedKeys) {
        if (rowsOfKey.value(key) != 1)
            Found(kUsedKeyRows, r,
                  QStringLiteral("%1 used, in %2 journal rows").arg(key).arg(rowsOfKey.value(key)));
    }
    for (auto it = rowsOfKey.begin(); it != rowsOfKey.end(); ++it) {
        if (!r.usedKeys.contains(it.key()))
            Found(kUsedKeyRows, r, it.key() + " in the journal but not marked used");
    }
}

void CrashTest::killedAnywhereDeliversEveryOrderOnce() {
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir logs;
    const QString traceLog = logs.filePath("clean.strace");
    // The clean run: the syscalls counted (and the shop checked like every other run).
    QList<RunOutcome> runs{RunOnce(0, {}, traceLog)};
    const QMap<QString, int> calls = CallsPerThread(traceLog);
    QVERIFY2(calls.value("fdatasync") > 0 && calls.value("write") > 0, "strace counted nothing");
    QStringList counted;
    for (auto it = calls.begin(); it != calls.end(); ++it)
        counted.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
    Say("crash test: the clean run makes at most " + counted.join(", ") + " calls in one thread");

    QList<KillPoint> points = GivenKillPoints(qEnvironmentVariable("FAHUO_CRASH_POINTS"));
    if (points.isEmpty()) {
        bool set = false;
        const int budget = qEnvironmentVariableIntValue("FAHUO_CRASH_KILLS", &set);
        points = ChooseKillPoints(calls, set && budget > 0 ? budget : 24);
    }
    for (const KillPoint& point : points) {
        runs.append(RunOnce(int(runs.size()), point));
        const RunOutcome& r = runs.last();
        Say(QStringLiteral("  %1 %2, %3 restart(s)")
                .arg(point.Text(),
                     r.killed ? QStringLiteral("killed") : QStringLiteral("not reached"))
                .arg(r.restarts));
    }

    // The mails of every run, read once, by recipient.
    QHash<QString, QList<SavedMail>> mailsTo;
    for (const SavedMail& m : SavedMailsTo(shop_->Token()))
        mailsTo[m.to.trimmed()].append(m);
    const QStringList mysql = shop_->MysqlOrderNumbers();
    for (const RunOutcome& r : runs)
        Check(r, mailsTo, mysql);

    int kills = 0, restarts = 0, orders = 0, keys = 0, mails = 0, mailedTwice = 0;
    for (const RunOutcome& r : runs) {
        kills += r.killed;
        restarts += r.restarts;
        orders += int(r.orders.size());
        for (const QJsonValue& row : r.journal)
            keys += int(row[QStringLiteral("keys")].toArray().size());
        QSet<QString> addresses;
        for (const CrashOrder& o : r.orders)
            addresses.insert(o.email);
        for (const QString& address : addresses)
            mails += int(mailsTo.value(address).size());
        for (const CrashOrder& o : r.orders) {
            int mine = 0;
            for (const SavedMail& m : mailsTo.value(o.email))
                mine += m.subject.contains(o.subjectMark);
            mailedTwice += mine > 1;
        }
    }
    Say(QStringLiteral("crash test: %1 kill points tried, %2 kills, %3 runs, %4 orders, %5 keys "
                       "delivered, %6 restarts, %7 mails (%8 orders mailed more than once), %9 s")
            .arg(points.size())
            .arg(kills)
            .arg(runs.size())
            .arg(orders)
            .arg(keys)
            .arg(restarts)
            .arg(mails)
            .arg(mailedTwice)
            .arg(clock.elapsed() / 1000));
    Say(QStringLiteral("  orders left to the seller with the mail marked unknown: %1")
            .arg(leftToSeller_.size()));
    for (const QString& order : leftToSeller_)
        Say("    " + order);
    QMap<QString, QList<Finding>> byInvariant;
    for (const Finding& f : findings_)
        byInvariant[f.invariant].append(f);
    for (const QString& invariant :
         {kKeyTwice, kTwoKeySets, kUsedKeyRows, kMysqlTwice, kDelivered, kRestarts}) {
        const QList<Finding> found = byInvariant.value(invariant);
        QSet<QString> atPoints;
        for (const Finding& f : found)
            atPoints.insert(f.point);
        Say(QStringLiteral("  %1: %2")
                .arg(invariant, found.isEmpty()
                                    ? QStringLiteral("held")
                                    : QStringLiteral("broken %1 times at %2 kill points")
                                          .arg(found.size())
                                          .arg(atPoints.size())));
        // The same fault at many points reads once: order numbers and runs left out, with how
        // often and the first kill point that shows it.
        QMap<QString, QPair<int, QString>> kinds;
        for (const Finding& f : found) {
            static const QRegularExpression number(QStringLiteral("\\d{8,}/\\d+-"));
            QString kind = f.detail;
            kind.replace(number, QStringLiteral("order "));
            auto& [count, first] = kinds[kind];
            if (count++ == 0)
                first = f.point;
        }
        for (auto it = kinds.begin(); it != kinds.end(); ++it)
            Say(QStringLiteral("    %1 x %2, first at %3")
                    .arg(it.key())
                    .arg(it.value().first)
                    .arg(it.value().second));
    }
    QVERIFY2(findings_.isEmpty(), "the invariants above were broken");
}

int main(int argc, char** argv) {
    // A long run by hand takes as long as its kill points need; under ./test ctest bounds it.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    QCoreApplication app(argc, argv);
    CrashTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "CrashTest.moc"
