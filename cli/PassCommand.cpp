// fahuo-cli pass: passes of the same monitor cycle the window runs, without the window: the
// settings of the data folder's confi.ini, the switches at their start-up defaults, the seller's
// Taobao login from a cookie file. --dry-run shows what each listed order would get and changes
// nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/ControlDefaults.h"
#include "app/SettingsFile.h"
#include "channels/ChannelsModule.h"
#include "channels/SellerNoticeChannels.h"
#include "cli/CliCommand.h"
#include "engine/ChannelsPeers.h"
#include "engine/DeliveryEngine.h"
#include "engine/SellerAlerts.h"
#include "engine/StoreKeys.h"
#include "engine/TaobaoOrders.h"
#include "platform/EventLoopClock.h"
#include "platform/MemoryControls.h"
#include "platform/SystemWindowSystem.h"
#include "platform/VirtualTimeClock.h"
#include "store/StoreModule.h"
#include "taobao/NetscapeCookies.h"
#include "taobao/SharedCookieJar.h"
#include "taobao/TaobaoModule.h"

namespace fahuo::cli {
namespace {

// Without a window, what the program would show in a message box goes to stderr; a question is
// answered No, so nothing irreversible happens unasked.
class ConsoleDialogs : public UserDialogs {
  public:
    void ShowMessage(const QString& text) override { Say(text); }
    void ShowNotice(const QString& text) override { Say(text); }
    void Ask(const Question& question, std::function<void(bool)> answered) override {
        Say(question.text + QStringLiteral("（否）"));
        if (answered)
            answered(false);
    }
    QString ClipboardText() const override { return clipboard_; }
    void SetClipboardText(const QString& text) override { clipboard_ = text; }
    void OpenInBrowser(const QString&) override {}

  private:
    static void Say(const QString& text) {
        std::fprintf(stderr, "fahuo-cli: %s\n", text.toUtf8().constData());
    }
    QString clipboard_;
};

// --skip-waits: the fixed waits take no time, while the journal still gets the real time.
class SkippedWaitsClock : public VirtualTimeClock {
  public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

void Line(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

QJsonObject PlanJson(const DeliveryPlan& p, int pass) {
    return {{"pass", pass},
            {"orderNumber", p.order.orderNumber},
            {"buyerNick", p.order.buyerNick},
            {"buyerEmail", p.order.buyerEmail},
            {"itemTitle", p.order.itemTitle},
            {"product", p.product},
            {"method", p.method},
            {"journaled", p.journaled},
            {"keys", QJsonArray::fromStringList(p.keys)},
            {"keysOwed", p.keysOwed},
            {"period", p.period},
            {"days", p.days},
            {"start", p.start},
            {"end", p.end},
            {"subject", p.subject},
            {"body", p.body},
            {"chat", p.chat}};
}

int RunPass(const QStringList& argv) {
    CliArgs args;
    QString error;
    if (!args.Parse(argv, {QStringLiteral("--skip-waits"), QStringLiteral("--dry-run")}, &error))
        return Fail(error);
    if (const QStringList unknown =
            args.Unknown({QStringLiteral("--data-dir"), QStringLiteral("--cookies"),
                          QStringLiteral("--taobao-base"), QStringLiteral("--passes"),
                          QStringLiteral("--skip-waits"), QStringLiteral("--dry-run")});
        !unknown.isEmpty())
        return Fail(
            QStringLiteral("不认识的选项 %1（fahuo-cli help 列出全部命令）").arg(unknown.first()));
    if (!args.Positional().isEmpty())
        return Fail(QStringLiteral("多余的参数 %1").arg(args.Positional().first()));
    bool passesOk = true;
    const int passes = args.Value(QStringLiteral("--passes"), QStringLiteral("1")).toInt(&passesOk);
    if (!passesOk || passes < 1)
        return Fail(QStringLiteral("--passes 要是不小于 1 的整数"));
    if (!args.Has(QStringLiteral("--cookies")))
        return Fail(QStringLiteral("要有 --cookies 文件：卖家的淘宝登录"));
    QFile cookieFile(args.Value(QStringLiteral("--cookies")));
    if (!cookieFile.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("读不了 %1").arg(cookieFile.fileName()));
    const std::optional<QList<QNetworkCookie>> cookies =
        ReadNetscapeCookies(cookieFile.readAll(), &error);
    if (!cookies)
        return Fail(cookieFile.fileName() + QStringLiteral(": ") + error);
    const std::optional<TaobaoHosts> hosts =
        args.Has(QStringLiteral("--taobao-base"))
            ? TaobaoHosts::ForBase(args.Value(QStringLiteral("--taobao-base")))
            : TaobaoHosts{};
    if (!hosts)
        return Fail(QStringLiteral("--taobao-base 要跟一个 http 或 https 网址"));

    const bool dryRun = args.Has(QStringLiteral("--dry-run"));
    QString dataDir = DataDir(args);
    const QString storePath = QDir(dataDir).absoluteFilePath(LocalStore::FileName());
    if (!QFileInfo::exists(storePath))
        return Fail(QStringLiteral("%1 没有数据库").arg(storePath));
    // A dry run works on a copy of the store, so that nothing of the seller's can change.
    QTemporaryDir scratch;
    if (dryRun) {
        if (!scratch.isValid() || !QFile::copy(storePath, scratch.filePath(LocalStore::FileName())))
            return Fail(QStringLiteral("试运行要复制 %1，复制不了").arg(storePath));
        dataDir = scratch.path();
    }

    MemoryControls controls;
    SetControlDefaults(controls);
    LoadSettings(controls, QDir(DataDir(args)).filePath(kSettingsFileName));
    ConsoleDialogs dialogs;
    std::unique_ptr<Clock> clock;
    if (args.Has(QStringLiteral("--skip-waits")))
        clock = std::make_unique<SkippedWaitsClock>();
    else
        clock = std::make_unique<EventLoopClock>();

    // The seller hears of what the window would tell: the notifications go out here too (not
    // in a dry run, which sends nothing), and each one's outcome is a line on stderr.
    const std::unique_ptr<WindowSystem> windows = MakeSystemWindowSystem();
    ChannelsModule channels(controls, dialogs, *clock, *windows);
    channels.Notices().SetReport([](const QString& line) { Line(line); });
    peers::ChannelsSellerNotices notices(channels);
    SellerAlerts alerts(notices);

    StoreModule store(*clock);
    if (!store.Open(dataDir)) {
        if (!dryRun)
            alerts.StoreUnusable(QStringLiteral("打不开：") + store.store().LastError());
        return Fail(
            QStringLiteral("%1 不是能用的数据库：%2").arg(storePath, store.store().LastError()));
    }
    for (const QString& view : ViewNames())
        controls.SetView(view, store.ViewModel(view));
    TaobaoModule taobao(controls, dialogs, *clock, *hosts);
    for (const QNetworkCookie& c : *cookies)
        taobao.cookieJar()->insertCookie(c);

    peers::TaobaoOrders orders(taobao);
    peers::StoreKeys views(store);
    peers::ChannelsMail mail(channels);
    peers::ChannelsChat chat(channels);
    // A dry run tells nobody anything.
    DeliveryEngine engine(DeliveryPeers{controls, *clock, dialogs, orders, store.journal(), views,
                                        mail, chat, dataDir, dryRun ? nullptr : &notices});
    MonitorCycle& cycle = engine.cycle();
    if (!dryRun)
        alerts.Watch(cycle);

    QJsonArray plans;
    for (int n = 1; n <= passes; ++n) {
        PassRecord pass;
        if (dryRun) {
            for (const DeliveryPlan& plan : cycle.PlanPass(&pass))
                plans.append(PlanJson(plan, n));
        } else {
            pass = cycle.RunPass();
        }
        Line(
            QStringLiteral("第%1次扫描：%2 %3；%4").arg(n).arg(pass.time, pass.outcome, pass.note));
        if (n < passes)
            cycle.PauseAfterPass();
    }
    if (dryRun)
        Print(QString::fromUtf8(QJsonDocument(plans).toJson()));
    return 0;
}

const bool registered = RegisterCommand(
    {QStringLiteral("pass"),
     QStringLiteral("pass --data-dir 文件夹 --cookies 文件 [--taobao-base 网址] [--passes 次数] "
                    "[--skip-waits] [--dry-run]\n"
                    "      不开窗口扫描订单并发货，和窗口里点“开始”一样；--dry-run 只列出会发什么"),
     RunPass});

}  // namespace
}  // namespace fahuo::cli
