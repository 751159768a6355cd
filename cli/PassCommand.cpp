// fahuo-cli pass: passes of the same monitor cycle the window runs, without the window: the
// settings of the data folder's confi.ini, the switches at their start-up defaults (or as
// --tick / --untick set them), the seller's Taobao login from a cookie file, or, with
// --order-source top, the open platform's credentials of confi.ini. --dry-run shows what each
// listed order would get and changes nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/ControlDefaults.h"
#include "app/ControlTable.h"
#include "app/SettingsFile.h"
#include "channels/ChannelsModule.h"
#include "channels/SellerNoticeChannels.h"
#include "cli/CliCommand.h"
#include "engine/ChannelsPeers.h"
#include "engine/DeliveryEngine.h"
#include "engine/OpenPlatformOrders.h"
#include "engine/OpenPlatformSettings.h"
#include "engine/SellerAlerts.h"
#include "engine/StoreKeys.h"
#include "engine/TaobaoOrders.h"
#include "platform/DataFolderLock.h"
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
    QDateTime NowUtc() const override { return QDateTime::currentDateTimeUtc(); }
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

// The kind of a window control by its name; nullopt for a name the window does not have.
std::optional<ControlKind> KindOf(const QString& name) {
    for (const ControlSpec& spec : WindowControls()) {
        if (QString::fromUtf8(spec.name) == name)
            return spec.kind;
    }
    return std::nullopt;
}

// --tick NAME, --untick NAME and --set NAME=TEXT, after confi.ini: a switch or a text the
// window would have as the seller set it (confi.ini keeps neither ticks nor the MySQL address
// box). False, with the fault in error, for a name that is not such a control.
bool ApplyControlOptions(const CliArgs& args, Controls& controls, QString* error) {
    for (const QString& option : {QStringLiteral("--tick"), QStringLiteral("--untick")}) {
        for (const QString& name : args.Values(option)) {
            if (KindOf(name) != ControlKind::Check) {
                *error = QStringLiteral("%1 %2：窗口里没有这个名字的选择框").arg(option, name);
                return false;
            }
            controls.SetTicked(name, option == QLatin1String("--tick"));
        }
    }
    for (const QString& setting : args.Values(QStringLiteral("--set"))) {
        const qsizetype eq = setting.indexOf(QLatin1Char('='));
        const QString name = setting.left(eq);
        const std::optional<ControlKind> kind = eq > 0 ? KindOf(name) : std::nullopt;
        if (kind != ControlKind::Edit && kind != ControlKind::Memo && kind != ControlKind::Combo) {
            *error = QStringLiteral("--set %1：要写成 框名=文字，框名是窗口里的编辑框或组合框")
                         .arg(setting);
            return false;
        }
        controls.SetText(name, setting.mid(eq + 1));
    }
    return true;
}

// What the seller must do before a store holding SQL the program did not write delivers.
QString ForeignSqlText(const LocalStore& store, const QString& dataDir) {
    return QStringLiteral(
               "%1 删除它们：fahuo-cli remove-foreign-sql --data-dir "
               "%2（或在窗口里启动时回答“是”）。")
        .arg(store.WritesWithheld(), QDir::toNativeSeparators(dataDir));
}

// A copy of the store for a dry run, made by SQLite itself so that it holds what the store
// holds (a commit of another program or a crash's rollback journal are taken into account).
bool CopyStore(LocalStore& original, const QString& copyPath, QString* error) {
    QSqlQuery copy = original.Prepare(QStringLiteral("VACUUM INTO ?"), error);
    if (!error->isEmpty())
        return false;
    copy.addBindValue(copyPath);
    if (!copy.exec()) {
        *error = copy.lastError().text();
        return false;
    }
    return true;
}

int RunPass(const QStringList& argv) {
    CliArgs args;
    QString error;
    if (!args.ParseKnown(
            argv,
            {QStringLiteral("--data-dir"), QStringLiteral("--cookies"),
             QStringLiteral("--taobao-base"), QStringLiteral("--passes"),
             QStringLiteral("--skip-waits"), QStringLiteral("--dry-run"), QStringLiteral("--tick"),
             QStringLiteral("--untick"), QStringLiteral("--set"), QStringLiteral("--order-source"),
             QStringLiteral("--top-gateway")},
            {QStringLiteral("--skip-waits"), QStringLiteral("--dry-run")}, &error))
        return Fail(error);
    bool passesOk = true;
    const int passes = args.Value(QStringLiteral("--passes"), QStringLiteral("1")).toInt(&passesOk);
    if (!passesOk || passes < 1)
        return Fail(QStringLiteral("--passes 要是不小于 1 的整数"));
    const QString source = args.Value(QStringLiteral("--order-source"), QStringLiteral("web"));
    if (source != QLatin1String("web") && source != QLatin1String("top"))
        return Fail(QStringLiteral("--order-source 只能是 web（淘宝网页）或 top（淘宝开放平台）"));
    const bool openPlatform = source == QLatin1String("top");
    if (args.Has(QStringLiteral("--top-gateway")) && !openPlatform)
        return Fail(QStringLiteral("--top-gateway 要和 --order-source top 一起用"));
    MemoryControls controls;
    SetControlDefaults(controls);
    LoadSettings(controls, QDir(DataDir(args)).filePath(kSettingsFileName));
    if (!ApplyControlOptions(args, controls, &error))
        return Fail(error);
    if (args.Has(QStringLiteral("--top-gateway")))
        controls.SetText(top_setting::kGateway, args.Value(QStringLiteral("--top-gateway")));
    // The open platform needs no web login: its credentials are in confi.ini.
    std::optional<QList<QNetworkCookie>> cookies;
    if (!openPlatform) {
        if (!args.Has(QStringLiteral("--cookies")))
            return Fail(QStringLiteral(
                "要有 --cookies 文件：卖家的淘宝登录（用淘宝开放平台时加 --order-source top）"));
        QFile cookieFile(args.Value(QStringLiteral("--cookies")));
        if (!cookieFile.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("读不了 %1").arg(cookieFile.fileName()));
        cookies = ReadNetscapeCookies(cookieFile.readAll(), &error);
        if (!cookies)
            return Fail(cookieFile.fileName() + QStringLiteral(": ") + error);
    }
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
    // Deliveries only from a folder no other program delivers from; a dry run writes nothing.
    DataFolderLock lock(dataDir);
    if (!dryRun && !LockDataFolder(lock))
        return 2;
    // A dry run works on a copy of the store, so that nothing of the seller's can change.
    QTemporaryDir scratch;
    if (dryRun) {
        LocalStore original;
        if (!original.OpenExisting(storePath))
            return Fail(original.LastFailure() == StoreFailure::Locked
                            ? original.LastError()
                            : QStringLiteral("%1 不是能用的数据库：%2")
                                  .arg(storePath, original.LastError()));
        if (!original.Audit().Clean())
            return Fail(ForeignSqlText(original, DataDir(args)));
        if (!scratch.isValid() ||
            !CopyStore(original, scratch.filePath(LocalStore::FileName()), &error))
            return Fail(QStringLiteral("试运行要复制 %1，复制不了：%2").arg(storePath, error));
        dataDir = scratch.path();
    }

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
        return Fail(store.store().LastFailure() == StoreFailure::Locked
                        ? store.store().LastError()
                        : QStringLiteral("%1 不是能用的数据库：%2")
                              .arg(storePath, store.store().LastError()));
    }
    if (!store.store().Audit().Clean())
        return Fail(ForeignSqlText(store.store(), DataDir(args)));
    // Known at opening for a folder on the network, at the first write when SQLite refuses the log.
    QString journalModeNote = store.store().JournalModeNote();
    if (!journalModeNote.isEmpty())
        Line(journalModeNote);
    for (const QString& view : ViewNames())
        controls.SetView(view, store.ViewModel(view));
    TaobaoModule taobao(controls, dialogs, *clock, *hosts);
    for (const QNetworkCookie& c : cookies.value_or(QList<QNetworkCookie>{}))
        taobao.cookieJar()->insertCookie(c);

    peers::TaobaoOrders webOrders(taobao);
    peers::OpenPlatformOrders topOrders(taobao.Http(), *clock, controls);
    OrderSource& orders = openPlatform ? static_cast<OrderSource&>(topOrders) : webOrders;
    peers::StoreKeys views(store);
    peers::ChannelsMail mail(channels);
    peers::ChannelsChat chat(channels);
    // A dry run tells nobody anything.
    DeliveryEngine engine(DeliveryPeers{controls, *clock, dialogs, orders, store.journal(), views,
                                        mail, chat, dataDir, dryRun ? nullptr : &notices});
    MonitorCycle& cycle = engine.cycle();
    // The message service's pulls between two passes get a line of their own.
    const auto pullLine = [](const PassRecord& pull) {
        if (pull.newlyPaid)
            Line(QStringLiteral("%1 %2；%3").arg(pull.time, pull.outcome, pull.note));
    };
    if (dryRun)
        cycle.SetPassDone(pullLine);
    else
        alerts.Watch(cycle, pullLine);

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
        if (journalModeNote != store.store().JournalModeNote())
            Line(journalModeNote = store.store().JournalModeNote());
        if (n < passes)
            cycle.PauseAfterPass();
    }
    if (dryRun)
        Print(QString::fromUtf8(QJsonDocument(plans).toJson()));
    return 0;
}

const bool registered = RegisterCommand(
    {QStringLiteral("pass"),
     QStringLiteral(
         "pass --data-dir 文件夹 (--cookies 文件 [--taobao-base 网址] | --order-source top "
         "[--top-gateway 网址]) [--passes 次数] [--skip-waits] [--dry-run] [--tick 开关名] "
         "[--untick 开关名] [--set 框名=文字]\n"
         "      不开窗口扫描订单并发货，和窗口里点“开始”一样；--order-source top "
         "从淘宝开放平台取订单"
         "（用 confi.ini 里的授权）；--dry-run 只列出会发什么"),
     RunPass});

}  // namespace
}  // namespace fahuo::cli
