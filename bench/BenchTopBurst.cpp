// bench_top_burst: 100 trades paid at once, delivered through the Taobao Open Platform. The
// whole engine, as the window runs it with the open platform chosen, on the real clock: the
// monitor cycle reads the list once, then pulls the message service every few seconds; the
// trades are paid (added to taobao-sim's gateway) during that pause, and each buyer gets one
// count key by mail from a local SMTP server. Prints the time from the payment to the last
// buyer's mail (and to the confirmation of every trade), and the plain floor: the same number of
// mails and of gateway calls made one after another by a minimal client, with the ratio.
// Usage: bench_top_burst [--dir FOLDER] [--trades N] [--no-flush]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "BenchFigures.h"
#include "BenchPeers.h"
#include "app/ControlDefaults.h"
#include "channels/ChannelsModule.h"
#include "channels/SendMail.h"
#include "channels/SmtpClient.h"
#include "engine/ChannelsPeers.h"
#include "engine/DeliveryEngine.h"
#include "engine/OpenPlatformOrders.h"
#include "engine/OpenPlatformSettings.h"
#include "engine/StoreKeys.h"
#include "platform/EventLoopClock.h"
#include "platform/MemoryControls.h"
#include "platform/SystemWindowSystem.h"
#include "store/DeliveryMethod.h"
#include "store/StoreModule.h"
#include "store/StoreSchema.h"
#include "taobao/HttpRequest.h"
#include "taobao/TopError.h"
#include "taobao/TopGateway.h"
#include "taobao/TopShipping.h"
#include "taobao/TopTrades.h"

using namespace fahuo;
using namespace fahuo::bench;

namespace {

const QString kProduct = QStringLiteral("QQ号码 秒发 直接计数");

QJsonArray Trades(int count, int firstTid, const QString& who) {
    QJsonArray trades;
    for (int n = 0; n < count; ++n) {
        trades.append(QJsonObject{
            {"tid", QStringLiteral("41000000000%1").arg(firstTid + n, 8, 10, QLatin1Char('0'))},
            {"buyer_nick", QStringLiteral("t**%1").arg(n)},
            {"buyer_message", QStringLiteral("%1%2@example.com 谢谢").arg(who).arg(n)},
            {"orders",
             QJsonArray{QJsonObject{{"title", kProduct}, {"price", "1.00"}, {"num", 1}}}}});
    }
    return trades;
}

int MailsIn(const QString& dir, const QString& who) {
    return int(QDir(dir)
                   .entryList({QStringLiteral("*-") + who + QStringLiteral("*.eml")}, QDir::Files)
                   .size());
}

// Notes when the pull of the message service that first brings trades began: from there on the
// time is the program's work, before it the wait for the next pull.
class WatchedOrders : public peers::OpenPlatformOrders {
  public:
    using peers::OpenPlatformOrders::OpenPlatformOrders;
    OrderListRead ReadNewlyPaid() override {
        const QElapsedTimer began = *sincePaid;
        const double at = sincePaid->isValid() ? MsSince(began) : -1;
        OrderListRead read = peers::OpenPlatformOrders::ReadNewlyPaid();
        if (!read.orders.isEmpty() && foundAtMs < 0)
            foundAtMs = at;
        return read;
    }
    const QElapsedTimer* sincePaid = nullptr;
    double foundAtMs = -1;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const WorkFolder folder(args);
    const int count = IntOption(args, QStringLiteral("--trades"), 100);
    const QString dataDir = folder.Sub(QStringLiteral("data"));
    const QString mailDir = folder.Sub(QStringLiteral("mail"));
    QFile::remove(QDir(dataDir).filePath(LocalStore::FileName()));

    Server smtp;
    const quint16 smtpPort = StartMailServer(smtp, folder, mailDir);
    Server sim;
    const QString base = StartSim(sim, folder, {});
    const QString gatewayUrl = base + QStringLiteral("/router/rest");
    StockTheShop(dataDir, kProduct, 2 * count + 10, smtpPort);

    // The engine as the window assembles it with the open platform chosen; no Qianniu here, so
    // the chat switch is off and the mail carries the goods.
    MemoryControls controls;
    SetControlDefaults(controls);
    controls.SetText(QStringLiteral("编辑框_卖家旺旺"), QStringLiteral("演示小店"));
    controls.SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);
    controls.SetText(QStringLiteral("编辑框_发后延迟"), QStringLiteral("60000"));
    controls.SetText(top_setting::kOrderSource, top_setting::kOpenPlatform);
    controls.SetText(top_setting::kAppKey, QStringLiteral("12345678"));
    controls.SetText(top_setting::kAppSecret, QStringLiteral("sim-app-secret"));
    controls.SetText(top_setting::kSessionKey, QStringLiteral("sim-session-key"));
    controls.SetText(top_setting::kGateway, gatewayUrl);
    ConsoleDialogs dialogs;
    EventLoopClock clock;
    StoreModule store(clock);
    if (!store.Open(dataDir))
        Fail(QStringLiteral("store: %1").arg(store.store().LastError()));
    const bool noFlush = args.contains(QStringLiteral("--no-flush"));
    SkipFlushesIf(args, store.store());
    for (const QString& view : ViewNames())
        controls.SetView(view, store.ViewModel(view));
    HttpClient http;
    const std::unique_ptr<WindowSystem> windows = MakeSystemWindowSystem();
    ChannelsModule channels(controls, dialogs, clock, *windows);
    WatchedOrders orders(http, clock, controls);
    peers::StoreKeys views(store);
    peers::ChannelsMail mail(channels);
    peers::ChannelsChat chat(channels);
    DeliveryEngine engine(DeliveryPeers{controls, clock, dialogs, orders, store.journal(), views,
                                        mail, chat, dataDir});
    MonitorCycle& cycle = engine.cycle();

    std::printf(
        "bench_top_burst: %d trades paid at once, one count key each by mail; taobao-sim's gateway "
        "%s, SMTP server scripts/smtp-server.py on port %u; the list read every 60 s, the message "
        "service pulled every %d ms\n",
        count, qPrintable(gatewayUrl), unsigned(smtpPort), MonitorCycle::kNewlyPaidPullMs);

    // Once the first read of the list is through, the trades are paid during the pause; the
    // cycle ends when the last buyer's mail is in the mail folder.
    QElapsedTimer sincePaid;
    orders.sincePaid = &sincePaid;
    double firstMailMs = -1, lastMailMs = -1;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int mails = MailsIn(mailDir, QStringLiteral("buyer"));
        if (mails > 0 && firstMailMs < 0)
            firstMailMs = MsSince(sincePaid);
        if (mails >= count) {
            lastMailMs = MsSince(sincePaid);
            watch.stop();
        }
    });
    double shippedMs = -1;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] { cycle.RequestStop(); });
    int passes = 0, pulls = 0;
    cycle.SetPassDone([&](const PassRecord& pass) {
        std::printf("  %s %s: %s\n", pass.newlyPaid ? "pull" : "pass", qPrintable(pass.outcome),
                    qPrintable(pass.note));
        if (pass.newlyPaid) {
            ++pulls;
            // The pull that delivered the burst has confirmed its trades too.
            if (lastMailMs >= 0) {
                shippedMs = MsSince(sincePaid);
                cycle.RequestStop();
            }
            return;
        }
        if (++passes > 1)
            return;
        QTimer::singleShot(700, [&] {
            sincePaid.start();
            SimAdmin(base, QStringLiteral("/sim/trades"),
                     QJsonDocument(Trades(count, 1, QStringLiteral("buyer")))
                         .toJson(QJsonDocument::Compact));
            watch.start();
            giveUp.start(120000);
        });
    });
    QTimer::singleShot(0, [&] {
        cycle.RunMonitorCycle();
        app.quit();
    });
    app.exec();
    if (lastMailMs < 0)
        Fail(QStringLiteral("only %1 of %2 mails arrived within two minutes")
                 .arg(MailsIn(mailDir, QStringLiteral("buyer")))
                 .arg(count));

    // What the burst left behind, before the floor's trades add messages of their own.
    int shipped = 0;
    for (const QJsonValue& t : QJsonDocument::fromJson(SimAdmin(base, "/sim/trades")).array())
        shipped += t[QStringLiteral("dummy_sends")].toInt();
    int confirmedMessages = 0, messages = 0;
    for (const QJsonValue& m :
         QJsonDocument::fromJson(SimAdmin(base, "/sim/top"))[QStringLiteral("messages")]
             .toArray()) {
        ++messages;
        confirmedMessages += m[QStringLiteral("confirmed")].toBool();
    }

    // The floor: a minimal client with the same gateway, mail client and mailbox does the plain
    // work one step after another: one read of the list, then per trade its full information
    // (the buyer's address) and the mail; the dummy sends after the last mail.
    SimAdmin(base, QStringLiteral("/sim/trades"),
             QJsonDocument(Trades(count, 100001, QStringLiteral("floor")))
                 .toJson(QJsonDocument::Compact));
    TopGateway gateway(http, clock, gatewayUrl, TopCredentialsOf(controls));
    SmtpClient smtpClient(clock);
    QElapsedTimer floor;
    floor.start();
    const TopTradesRead listed = ListPaidTrades(gateway);
    if (!listed.error.ok() || listed.trades.size() != count)
        Fail(QStringLiteral("the minimal client listed %1 trades: %2")
                 .arg(listed.trades.size())
                 .arg(TopErrorText(listed.error)));
    double fullInfoMs = 0, mailMs = 0;
    int floorFailures = 0;
    for (const TopTrade& trade : listed.trades) {
        QElapsedTimer step;
        step.start();
        const TopTradeRead read = ReadTradeFullInfo(gateway, trade.tid);
        fullInfoMs += MsSince(step);
        step.start();
        const bool sent = SendMail(
            smtpClient, QStringLiteral("shop@demo.example"), QStringLiteral("demo"),
            QStringLiteral("QQ号码"), QStringLiteral("您的号码：2831000----pw0"), {}, {},
            read.trade.buyerMessage.section(QLatin1Char(' '), 0, 0), QStringLiteral("127.0.0.1"),
            QString::number(smtpPort), QStringLiteral("5000"));
        mailMs += MsSince(step);
        floorFailures += read.error.ok() && sent ? 0 : 1;
    }
    const double floorToMailMs = MsSince(floor);
    QElapsedTimer sends;
    sends.start();
    for (const TopTrade& trade : listed.trades)
        floorFailures += SendDummyShipment(gateway, trade.tid).confirmed ? 0 : 1;
    const double dummySendMs = MsSince(sends);
    const double floorMs = MsSince(floor);
    if (floorFailures)
        Fail(QStringLiteral("the minimal client failed %1 times").arg(floorFailures));
    std::printf("  first buyer's mail %.2f s after the payment\n", firstMailMs / 1000);
    std::printf("  last buyer's mail  %.2f s after the payment (target: within 10 s)\n",
                lastMailMs / 1000);
    std::printf("  every trade confirmed and its message handed back %.2f s after the payment\n",
                shippedMs / 1000);
    std::printf(
        "  floor, a minimal client: 1 list read, %d full informations and %d mails %.2f s "
        "(the calls %.2f s, the mails %.2f s), then %d dummy sends %.2f s: %.2f s in all\n",
        count, count, floorToMailMs / 1000, fullInfoMs / 1000, mailMs / 1000, count,
        dummySendMs / 1000, floorMs / 1000);
    std::printf(
        "  ratio: last mail %.1f times the floor's last mail (target: within 5); "
        "every trade confirmed %.1f times the floor's\n",
        lastMailMs / floorToMailMs, shippedMs / floorMs);
    if (orders.foundAtMs >= 0)
        std::printf(
            "  the pull that found the burst began %.2f s after the payment; from there to the "
            "last mail %.2f s, %.1f times the floor's last mail\n",
            orders.foundAtMs / 1000, (lastMailMs - orders.foundAtMs) / 1000,
            (lastMailMs - orders.foundAtMs) / floorToMailMs);
    std::printf(
        "  the program waits up to %d ms for the pull that finds the burst (the floor starts at "
        "once); the journal commits twice per mail (marked as sending before the mail's end, its "
        "outcome after), each commit flushed to disk%s\n",
        MonitorCycle::kNewlyPaidPullMs,
        noFlush ? ": not in this run (--no-flush)" : "; --no-flush shows the figures without");
    std::printf(
        "  check: %d passes, %d pulls; %lld journal rows; %d dummy sends; %d of %d "
        "messages confirmed; %d mails to the buyers\n",
        passes, pulls, qlonglong(store.journal().Count({})), shipped, confirmedMessages, messages,
        MailsIn(mailDir, QStringLiteral("buyer")));
    return 0;
}
