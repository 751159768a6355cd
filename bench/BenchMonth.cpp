// bench_month: a month of unattended deliveries in a few minutes. The whole engine, as the
// window runs it, delivers one count key per order to a local SMTP server and consigns each
// order to taobao-sim, both started here; the monitor cycle's passes run on a virtual clock, so
// the fixed waits take no time. Prints the resident memory after 100, 1,000 and 10,000
// deliveries, and the engine's time per delivery split into HTTP, mail, chat, the key view and
// the rest (the store and the engine's work), with the main thread's CPU time beside the
// process's, and the program's own time: the whole less the time spent waiting for the two
// servers. The key views are refreshed and the stock recounted for the journal page and the
// strip through the same hook the window uses; --keys N stocks N keys (to compare a shop of
// 1,000 keys with one of 1,000,000). Qianniu cannot run here: a stand-in types every chat at
// once, as Qianniu does on the seller's machine (--no-qianniu: the real chat channel, which
// fails at once and is retried). The flush cost of the disk is measured before and after.
// Usage: bench_month [--dir FOLDER] [--deliveries N] [--batch ORDERS_PER_PASS] [--keys N]
//                    [--memory-every N] [--no-flush] [--no-qianniu]
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <type_traits>

#include "BenchFigures.h"
#include "BenchPeers.h"
#include "app/ControlDefaults.h"
#include "channels/ChannelsModule.h"
#include "engine/ChannelsPeers.h"
#include "engine/DeliveryEngine.h"
#include "engine/StoreKeys.h"
#include "engine/TaobaoOrders.h"
#include "pages/JournalPage.h"
#include "platform/MemoryControls.h"
#include "platform/SystemWindowSystem.h"
#include "platform/VirtualTimeClock.h"
#include "store/DeliveryMethod.h"
#include "store/StoreModule.h"
#include "store/StoreSchema.h"
#include "taobao/HttpRequest.h"
#include "taobao/TaobaoHosts.h"
#include "taobao/TaobaoModule.h"

using namespace fahuo;
using namespace fahuo::bench;

namespace {

const QString kProduct = QStringLiteral("QQ号码 秒发 直接计数");
const QString kSeller = QStringLiteral("演示小店");

// Resident memory of this process in kB, as /proc/self/status gives it: VmRSS, and its parts
// RssAnon (heap, stacks) and RssFile (the program and its libraries).
struct Resident {
    qint64 total = -1;
    qint64 anon = -1;
    qint64 file = -1;
    QString Text() const {
        return QStringLiteral("%1 MB (anonymous %2 MB, files %3 MB)")
            .arg(total / 1024.0, 0, 'f', 1)
            .arg(anon / 1024.0, 0, 'f', 1)
            .arg(file / 1024.0, 0, 'f', 1);
    }
};

Resident ResidentNow() {
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const qint64 kb =
            line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
        if (line.startsWith("VmRSS:"))
            r.total = kb;
        else if (line.startsWith("RssAnon:"))
            r.anon = kb;
        else if (line.startsWith("RssFile:"))
            r.file = kb;
    }
    return r;
}

// Where the time went: wall time, and the CPU time this process spent meanwhile (all its
// threads, the kernel's work for it included).
struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
    double mainCpuMs = 0;  // the main thread's, where the window's work runs
    Cost operator-(const Cost& other) const {
        return {wallMs - other.wallMs, cpuMs - other.cpuMs, mainCpuMs - other.mainCpuMs};
    }
    Cost& operator-=(const Cost& other) { return *this = *this - other; }
    // The wall time beyond this process's CPU time: here, waiting for a server's answer.
    double WaitingMs() const { return std::max(0.0, wallMs - cpuMs); }
};

double CpuMs() {
    return double(std::clock()) * 1000 / CLOCKS_PER_SEC;
}

// Runs f and adds what it cost to cost.
template <typename F>
auto AddTime(Cost& cost, F&& f) {
    QElapsedTimer t;
    t.start();
    const double cpu = CpuMs();
    const double mainCpu = ThreadCpuMs();
    auto add = [&] {
        cost.wallMs += MsSince(t);
        cost.cpuMs += CpuMs() - cpu;
        cost.mainCpuMs += ThreadCpuMs() - mainCpu;
    };
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        add();
    } else {
        auto result = f();
        add();
        return result;
    }
}

// The engine's peers, each passing on to the real one and adding up the time spent in it.
class TimedOrders : public OrderSource {
  public:
    TimedOrders(OrderSource& real, Cost& cost) : real_(real), cost_(cost) {}
    OrderListRead ReadOrderList() override {
        return AddTime(cost_, [&] { return real_.ReadOrderList(); });
    }
    ConsignmentReply ConfirmShipment(const OrderRecord& order) override {
        return AddTime(cost_, [&] { return real_.ConfirmShipment(order); });
    }
    void RefreshBrowser() override {
        AddTime(cost_, [&] { real_.RefreshBrowser(); });
    }

  private:
    OrderSource& real_;
    Cost& cost_;
};

// The journal's "sending" mark, written just before the mail's end goes out, is store work:
// its time is taken out of the mail's and left to the rest.
class TimedMail : public MailChannel {
  public:
    TimedMail(MailChannel& real, Cost& cost) : real_(real), cost_(cost) {}
    std::optional<SendingMailbox> PickSendingMailbox() override {
        return AddTime(cost_, [&] { return real_.PickSendingMailbox(); });
    }
    bool SendMail(const DeliveryMail& mail, QString* error) override {
        Cost marking;
        DeliveryMail timed = mail;
        if (mail.beforeEnd)
            timed.beforeEnd = [&] { return AddTime(marking, mail.beforeEnd); };
        const bool sent = AddTime(cost_, [&] { return real_.SendMail(timed, error); });
        cost_ -= marking;
        failed += !sent;
        return sent;
    }
    int failed = 0;

  private:
    MailChannel& real_;
    Cost& cost_;
};

// Qianniu types the chat into its window on the seller's machine; it cannot run here.
class QianniuStandIn : public ChatChannel {
  public:
    bool SendChatMessage(const QString&, const QString&, const QString&, const QString&,
                         QString*) override {
        return true;
    }
    QString WwcmdPath() const override { return QStringLiteral("wwcmd.exe"); }
};

class TimedChat : public ChatChannel {
  public:
    TimedChat(ChatChannel& real, Cost& cost) : real_(real), cost_(cost) {}
    bool SendChatMessage(const QString& seller, const QString& buyer, const QString& text,
                         const QString& wwcmd, QString* why) override {
        return AddTime(cost_,
                       [&] { return real_.SendChatMessage(seller, buyer, text, wwcmd, why); });
    }
    QString WwcmdPath() const override { return real_.WwcmdPath(); }

  private:
    ChatChannel& real_;
    Cost& cost_;
};

// After each refresh the window counts the stock for the journal page and the strip (once for
// several refreshes in a row); here that hook runs after every refresh, timed apart.
class TimedViews : public KeyViews {
  public:
    TimedViews(KeyViews& real, Cost& cost, Cost& stockCost)
        : real_(real), cost_(cost), stockCost_(stockCost) {}
    void RefreshCountKeyView() override {
        AddTime(cost_, [&] { real_.RefreshCountKeyView(); });
        Stock();
    }
    void RefreshCardKeyView() override {
        AddTime(cost_, [&] { real_.RefreshCardKeyView(); });
        Stock();
    }
    std::function<void()> keysChanged;

  private:
    void Stock() {
        if (keysChanged)
            AddTime(stockCost_, keysChanged);
    }
    KeyViews& real_;
    Cost& cost_;
    Cost& stockCost_;
};

QJsonArray Orders(int first, int count) {
    QJsonArray orders;
    for (int n = first; n < first + count; ++n) {
        orders.append(
            QJsonObject{{"itemTitle", kProduct},
                        {"buyerNick", QStringLiteral("tb买家%1").arg(n % 3000)},
                        {"buyerEmail", QStringLiteral("buyer%1@example.com").arg(n)},
                        {"orderNumber", QStringLiteral("2024%1").arg(n, 12, 10, QLatin1Char('0'))},
                        {"unitPrice", "1.00"},
                        {"quantity", 1},
                        {"orderId", QString::number(700000000 + n)}});
    }
    return orders;
}

int FilesEndingIn(const QString& dir, const QString& suffix) {
    int n = 0;
    for (QDirIterator it(dir, {QLatin1Char('*') + suffix}, QDir::Files); it.hasNext(); it.next())
        ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const WorkFolder folder(args);
    const int deliveries = IntOption(args, QStringLiteral("--deliveries"), 10000);
    const int batch = IntOption(args, QStringLiteral("--batch"), 100);
    // A key for every order and a tenth more by default, as a shop keeps some stock.
    const int keys = IntOption(args, QStringLiteral("--keys"), deliveries + deliveries / 10);
    if (keys < deliveries)
        Fail(QStringLiteral("--keys must be at least --deliveries"));
    const QString dataDir = folder.Sub(QStringLiteral("data"));
    const QString mailDir = folder.Sub(QStringLiteral("mail"));
    QFile::remove(QDir(dataDir).filePath(LocalStore::FileName()));

    Server smtp;
    const quint16 smtpPort = StartMailServer(smtp, folder, mailDir);
    QFile shopFile(QDir(folder.path()).filePath(QStringLiteral("shop.json")));
    if (!shopFile.open(QIODevice::WriteOnly) || shopFile.write("{\"orders\": []}") < 0)
        Fail(QStringLiteral("cannot write %1").arg(shopFile.fileName()));
    shopFile.close();
    Server sim;
    const QString base =
        StartSim(sim, folder,
                 {QStringLiteral("--shop"), shopFile.fileName(), QStringLiteral("--user"),
                  QStringLiteral("seller"), QStringLiteral("--password"), QStringLiteral("pw-1")});
    // The store the month starts with: one count-key product, its keys and one sending mailbox.
    StockTheShop(dataDir, kProduct, keys, smtpPort,
                 QStringLiteral("{niu_buyWang}，号码已发邮箱，请查收。"));
    const Spread flushBefore = FlushCost(dataDir);

    // The engine as the window assembles it, over controls at their start-up defaults.
    MemoryControls controls;
    SetControlDefaults(controls);
    controls.SetText(QStringLiteral("编辑框_卖家旺旺"), kSeller);
    ConsoleDialogs dialogs;
    VirtualTimeClock clock;
    StoreModule store(clock);
    if (!store.Open(dataDir))
        Fail(QStringLiteral("store: %1").arg(store.store().LastError()));
    for (const QString& view : ViewNames())
        controls.SetView(view, store.ViewModel(view));
    const bool noFlush = args.contains(QStringLiteral("--no-flush"));
    SkipFlushesIf(args, store.store());
    TaobaoModule taobao(controls, dialogs, clock, *TaobaoHosts::ForBase(base));
    // The seller logs in: the sim's login form, posted through the program's own client.
    HttpRequestArgs login;
    login.url = taobao.hosts().LoginPageUrl();
    login.method = QStringLiteral("POST");
    login.postData = "TPL_username=seller&TPL_password=pw-1";
    taobao.Http().Request(login);
    const std::unique_ptr<WindowSystem> windows = MakeSystemWindowSystem();
    ChannelsModule channels(controls, dialogs, clock, *windows);
    peers::TaobaoOrders realOrders(taobao);
    peers::StoreKeys realViews(store);
    peers::ChannelsMail realMail(channels);
    peers::ChannelsChat realChat(channels);
    QianniuStandIn qianniu;
    const bool noQianniu = args.contains(QStringLiteral("--no-qianniu"));
    Cost http, mailing, chatting, keyView, stockCount;
    TimedOrders orders(realOrders, http);
    TimedViews views(realViews, keyView, stockCount);
    TimedMail mail(realMail, mailing);
    TimedChat chat(noQianniu ? static_cast<ChatChannel&>(realChat) : qianniu, chatting);
    DeliveryEngine engine(DeliveryPeers{controls, clock, dialogs, orders, store.journal(), views,
                                        mail, chat, dataDir});
    MonitorCycle& cycle = engine.cycle();
    JournalPage journalPage(controls, dialogs, clock, engine.deliveries(), cycle);
    journalPage.Open();
    views.keysChanged = [&journalPage] { journalPage.KeysChanged(); };

    std::printf(
        "bench_month: %d deliveries, %d new orders before each pass, %d keys in stock; SMTP "
        "server scripts/smtp-server.py on port %u, %s\n",
        deliveries, batch, keys, unsigned(smtpPort), qPrintable(base));
    std::printf("  resident memory before the first pass: %s\n", qPrintable(ResidentNow().Text()));
    // --memory-every N also prints the memory every N deliveries, to show how it grows.
    const int every = IntOption(args, QStringLiteral("--memory-every"), 0);
    Cost passCost;
    int passes = 0;
    qint64 residentAt1000 = -1;
    auto pass = [&] {
        const PassRecord record = AddTime(passCost, [&] { return cycle.RunPass(); });
        ++passes;
        cycle.PauseAfterPass();
        return record;
    };
    for (int posted = 0; posted < deliveries;) {
        const int count = std::min(batch, deliveries - posted);
        SimAdmin(base, QStringLiteral("/sim/orders"),
                 QJsonDocument(Orders(posted + 1, count)).toJson(QJsonDocument::Compact));
        posted += count;
        const qint64 before = engine.deliveries().SuccessCount();
        const PassRecord record = pass();
        const qint64 done = engine.deliveries().SuccessCount();
        if (done - before != count)
            Fail(QStringLiteral("a pass delivered %1 of %2 orders: %3 %4")
                     .arg(done - before)
                     .arg(count)
                     .arg(record.outcome, record.note));
        auto crossed = [before, done](qint64 mark) { return before < mark && done >= mark; };
        bool printed = false;
        for (qint64 mark = every; every > 0 && mark <= done && !printed; mark += every)
            printed = crossed(mark);
        if (crossed(100) || crossed(1000) || crossed(10000) || printed) {
            const Resident now = ResidentNow();
            const qint64 kb = now.total;
            if (crossed(1000))
                residentAt1000 = kb;
            std::printf("  resident memory after %6lld deliveries: %s", qlonglong(done),
                        qPrintable(now.Text()));
            if (done > 1000 && residentAt1000 > 0)
                std::printf(" (%.1f MB more than after 1,000%s)", (kb - residentAt1000) / 1024.0,
                            crossed(10000) ? "; target under 5 MB" : "");
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    // The last orders leave the list; this pass confirms their consignments.
    pass();

    const double n = deliveries;
    const Cost rest = passCost - http - mailing - chatting - keyView - stockCount;
    const double waitingMs = http.WaitingMs() + mailing.WaitingMs();
    const Spread flushAfter = FlushCost(dataDir);
    std::printf(
        "  engine time per delivery beyond the fixed waits: %.2f ms; %d passes took %.1f s\n",
        passCost.wallMs / n, passes, passCost.wallMs / 1000);
    std::printf(
        "  of which waiting for taobao-sim and the SMTP server (wall time in their calls beyond "
        "this process's CPU time): %.2f ms\n",
        waitingMs / n);
    std::printf(
        "  the program's own time per delivery: %.2f ms (target under 5 ms on a disk whose flush "
        "costs under 1 ms)\n",
        (passCost.wallMs - waitingMs) / n);
    std::printf(
        "  one flush to this disk (4 KiB write + fsync): median %.3f ms, p90 %.3f ms before the "
        "month, median %.3f ms, p90 %.3f ms after%s\n",
        flushBefore.median, flushBefore.p90, flushAfter.median, flushAfter.p90,
        noFlush ? " (the store did not flush: --no-flush)" : "");
    std::printf(
        "    per delivery                                 wall ms   process CPU ms   main thread "
        "CPU ms\n");
    auto part = [n](const char* what, const Cost& c) {
        std::printf("    %-44s %6.2f   %6.2f           %6.2f\n", what, c.wallMs / n, c.cpuMs / n,
                    c.mainCpuMs / n);
    };
    part("HTTP to taobao-sim (order list, consignment)", http);
    part("mail to the SMTP server", mailing);
    part(noQianniu ? "chat (no Qianniu here: fails at once)" : "chat (a stand-in for Qianniu)",
         chatting);
    part("key view refresh", keyView);
    part("stock for the journal page and the strip", stockCount);
    part("the rest: store, journal, product cache", rest);
    part("all", passCost);
    std::printf("    virtual time the fixed waits would have taken: %.1f hours\n",
                clock.Elapsed() / 3.6e6);

    // What the month left behind: every order journaled, consigned and mailed once.
    int confirmed = 0, oneKey = 0;
    qint64 rows = 0;
    for (qint64 before = 0;;) {
        const QList<JournalEntry> entries = store.journal().List({}, before, 256);
        if (entries.isEmpty())
            break;
        for (const JournalEntry& e : entries) {
            confirmed += e.consignment.state == step::kConfirmed;
            oneKey += e.keys.size() == 1 && e.attempts == 1;
        }
        rows += entries.size();
        before = entries.last().id;
    }
    const QJsonArray simOrders =
        QJsonDocument::fromJson(SimAdmin(base, QStringLiteral("/sim/orders"))).array();
    int shipped = 0;
    for (const QJsonValue& o : simOrders)
        shipped += o.toObject().value(QStringLiteral("shipped")).toBool();
    std::printf(
        "  check: %lld journal rows, %d with one key and one attempt, %d consignments "
        "confirmed; taobao-sim shipped %d of %lld; %d mails received, %d refused\n",
        qlonglong(rows), oneKey, confirmed, shipped, qlonglong(simOrders.size()),
        FilesEndingIn(mailDir, QStringLiteral(".eml")), mail.failed);
    return 0;
}
