#include "app/Program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <cstdlib>

#include "app/ConnectActions.h"
#include "app/MainWindow.h"
#include "app/OrderSourceNotice.h"
#include "app/SettingsFile.h"
#include "app/WidgetControls.h"
#include "app/WidgetDialogs.h"
#include "channels/ChannelsModule.h"
#include "engine/ChannelsPeers.h"
#include "engine/ChosenOrderSource.h"
#include "engine/DeliveryEngine.h"
#include "engine/OpenPlatformOrders.h"
#include "engine/SellerAlerts.h"
#include "engine/StoreKeys.h"
#include "engine/TaobaoOrders.h"
#include "pages/JournalPage.h"
#include "pages/OpenPlatformPage.h"
#include "pages/StorePages.h"
#include "platform/Clock.h"
#include "platform/DataFolderLock.h"
#include "platform/EmbeddedBrowser.h"
#include "platform/SystemWindowSystem.h"
#include "store/StoreModule.h"
#include "taobao/TaobaoModule.h"

namespace fahuo {
namespace {

QList<int> Widths(const QList<ViewColumn>& columns) {
    QList<int> widths;
    for (const ViewColumn& column : columns)
        widths.append(column.width);
    return widths;
}

void EndProgram() {
    // More than the main loop running means a pass of the monitor cycle (or another wait) is
    // under way; its loops would only start again, so the process ends here.
    if (QThread::currentThread()->loopLevel() > 1)
        std::_Exit(0);
    QCoreApplication::exit(0);
}

}  // namespace

Program::Program(ProgramOptions options, UserDialogs* dialogs)
    : options_(std::move(options)), endProgram_(EndProgram) {
    if (options_.dataDir.isEmpty())
        options_.dataDir = QCoreApplication::applicationDirPath();
    options_.dataDir = QDir(options_.dataDir).absolutePath();
    QDir().mkpath(options_.dataDir);
    if (!dialogs) {
        ownDialogs_ = std::make_unique<WidgetDialogs>();
        dialogs = ownDialogs_.get();
    }
    dialogs_ = dialogs;
    window_ = std::make_unique<MainWindow>(*dialogs_);
    if (ownDialogs_)
        ownDialogs_->SetParent(window_.get());
    controls_ = std::make_unique<WidgetControls>(window_.get());
    controls_->SetItems(QStringLiteral("组合框ip"), {});
    controls_->SetText(QStringLiteral("组合框ip"), QSysInfo::machineHostName());
    window_->SetShutdown([this]() { Shutdown(); });

    store_ = std::make_unique<StoreModule>(ProgramClock());
    pages_ = std::make_unique<StorePages>(*store_, *controls_, *dialogs_, ProgramClock());
    windows_ = MakeSystemWindowSystem();
    channels_ = std::make_unique<ChannelsModule>(*controls_, *dialogs_, ProgramClock(), *windows_);

    const std::optional<TaobaoHosts> hosts =
        options_.taobaoBase.isEmpty() ? TaobaoHosts{} : TaobaoHosts::ForBase(options_.taobaoBase);
    taobao_ = std::make_unique<TaobaoModule>(*controls_, *dialogs_, ProgramClock(),
                                             hosts.value_or(TaobaoHosts{}));
    if (!HasEmbeddedBrowser()) {
        window_->ShowNoBrowserNotice();
    } else if (options_.withBrowser) {
        // Laid over page 1's controls; once the seller is logged in it hides and they show.
        // Its cookies stay in the data folder, so a restart finds the seller still logged in.
        const EmbeddedBrowser browser =
            MakeEmbeddedBrowser(QDir(options_.dataDir).filePath(QStringLiteral("browser")));
        window_->SetBrowser(browser.widget);
        taobao_->AttachBrowser(*browser.browser);
    }

    // A Taobao request holds the seller's clicks back (up to its time-out): the window says so
    // with the wait cursor and, in the status strip's caption, what it waits for.
    taobao_->SetWaitNotice([this, waiting = false](const QString& waitingFor) mutable {
        if (waitingFor.isEmpty() == waiting) {
            if (waiting)
                QApplication::restoreOverrideCursor();
            else
                QApplication::setOverrideCursor(Qt::WaitCursor);
            waiting = !waiting;
        }
        controls_->SetText(QStringLiteral("分组框1"), waitingFor);
    });

    // The seller chooses between the web pages and the open platform on page 9.
    webOrders_ = std::make_unique<peers::TaobaoOrders>(*taobao_);
    topOrders_ =
        std::make_unique<peers::OpenPlatformOrders>(taobao_->Http(), ProgramClock(), *controls_);
    orders_ = std::make_unique<peers::ChosenOrderSource>(*controls_, *webOrders_, *topOrders_);
    openPlatform_ =
        std::make_unique<OpenPlatformPage>(*controls_, *dialogs_, ProgramClock(), taobao_->Http());
    keys_ = std::make_unique<peers::StoreKeys>(*store_);
    mail_ = std::make_unique<peers::ChannelsMail>(*channels_);
    chat_ = std::make_unique<peers::ChannelsChat>(*channels_);
    notices_ = std::make_unique<peers::ChannelsSellerNotices>(*channels_);
    engine_ = std::make_unique<DeliveryEngine>(
        DeliveryPeers{*controls_, ProgramClock(), *dialogs_, *orders_, store_->journal(), *keys_,
                      *mail_, *chat_, options_.dataDir, notices_.get()});
    journal_ = std::make_unique<JournalPage>(*controls_, *dialogs_, ProgramClock(),
                                             engine_->deliveries(), engine_->cycle());
    alerts_ = std::make_unique<SellerAlerts>(*notices_);
    alerts_->Watch(engine_->cycle(), [this](const PassRecord& pass) { PassDone(pass); });
    window_->SetSuccessCount([this]() { return engine_->deliveries().SuccessCount(); });
    controls_->SetOnTextWritten([this](const QString& name) {
        if (name == QStringLiteral("标签_成功次数")) {
            window_->UpdateTrayTip();
        } else if (name == journal_page::kPassLabel) {
            if (QWidget* label = window_->Control(name))
                label->setToolTip(controls_->Text(name));
        }
    });

    // A session ending (log-off) also keeps the settings.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this]() {
        if (!ended_)
            SaveSettings(*controls_, SettingsPath());
    });
}

Program::~Program() = default;

QString Program::SettingsPath() const {
    return QDir(options_.dataDir).filePath(kSettingsFileName);
}

void Program::Connect(const ControlActions& actions) {
    unwired_ += ConnectActions(window_.get(), actions);
}

void Program::Start() {
    LoadSettings(*controls_, SettingsPath());
    FollowOrderSourceChoice(*window_);
    taobao_->OpenLoginPage();
    // The views get their models first: a row click is connected through the view's selection.
    for (const QString& view : ViewNames())
        window_->SetViewModel(view, store_->ViewModel(view), Widths(ViewColumns(view)));
    window_->SetViewModel(view::kJournal, journal_->JournalModel(),
                          Widths(JournalTableModel::Columns()));
    window_->SetViewModel(view::kStock, journal_->StockModel(),
                          Widths(JournalPage::StockColumns()));
    window_->SetViewModel(view::kPasses, journal_->PassModel(), Widths(JournalPage::PassColumns()));
    window_->SetViewModel(view::kUnmatched, journal_->UnmatchedModel(),
                          Widths(JournalPage::UnmatchedColumns()));
    Connect(pages_->Actions());
    Connect(GuardDeliveries(journal_->Actions()));
    Connect(GuardDeliveries(engine_->Actions()));
    Connect(taobao_->Actions());
    Connect(channels_->Actions());
    Connect(openPlatform_->Actions());
    window_->show();
    // Taken before the store opens: whatever the store does at opening (a crash's rollback
    // journal undone, the journal's tables added) is done by the one program of the folder.
    folderLock_ = std::make_unique<DataFolderLock>(options_.dataDir);
    if (!folderLock_->TryLock())
        store_->store().WithholdWrites(folderLock_->Refusal());
    const StoreOpened opened = store_->Open(options_.dataDir);
    storeOpen_ = static_cast<bool>(opened);
    if (!storeOpen_) {
        // The window stays usable: empty lists, every store button reporting its failure.
        QString text = QStringLiteral("连接数据库失败！");
        if (store_->store().LastFailure() == StoreFailure::Locked)
            text += QLatin1Char('\n') + store_->store().LastError();
        dialogs_->ShowMessage(text);
        alerts_->StoreUnusable(QStringLiteral("打不开：") + store_->store().LastError());
        return;
    }
    if (folderLock_->HeldElsewhere()) {
        dialogs_->ShowMessage(folderLock_->Refusal() +
                              QStringLiteral("这个窗口只能查看，不会发货，也不会改动数据库。"));
    } else if (opened.ReadOnly() || !folderLock_->Held()) {  // no lock file in a read-only folder
        dialogs_->ShowMessage(QStringLiteral(
            "数据库只能读不能写（MDBfahuo.mdb或它所在的文件夹没有写入权限）：发货取不了卡密，"
            "添加、修改和删除也都不会成功。请改好权限后重新打开本软件。"));
        alerts_->StoreUnusable(QStringLiteral("只能读不能写"));
    } else if (!store_->store().Audit().Clean()) {
        OfferForeignSqlRemoval();
    } else if (!store_->store().JournalModeNote().isEmpty()) {
        dialogs_->ShowMessage(store_->store().JournalModeNote());
    }
    journal_->Open();
    // Low stock shows in the strip before the first pass.
    engine_->cycle().ShowStock();
    // Keys pasted, deleted or taken: the stock is counted again once the change is through
    // (several refreshes in a row are counted once).
    for (const QString& view : {view::kCardKeys, view::kCountKeys}) {
        connect(store_->ViewModel(view), &QAbstractItemModel::modelReset, this, [this]() {
            if (stockRecountQueued_)
                return;
            stockRecountQueued_ = true;
            QTimer::singleShot(0, this, [this]() {
                stockRecountQueued_ = false;
                journal_->KeysChanged();
            });
        });
    }
    if (options_.findQianniu)
        channels_->StartQianniuFinder();
}

void Program::PassDone(const PassRecord& pass) {
    journal_->PassDone();
    const QString strip = journal_page::kPassLabel;
    if (pass.read == OrderPageState::LoginPage) {
        controls_->SetText(strip, QStringLiteral("淘宝登录已失效，请重新登录"));
        window_->SetWarning(strip, true);
        if (loginLost_)
            return;
        loginLost_ = true;
        window_->BringPageForward(0);
        taobao_->ShowLoginPage();
        window_->AlertInTray(
            QStringLiteral("淘宝登录已失效"),
            QStringLiteral("请在“监控淘宝”页重新登录淘宝，登录后会自动接着发货。"));
        return;
    }
    // Logged in again: the next pass reads the list and the deliveries go on by themselves.
    if (loginLost_ &&
        (pass.read == OrderPageState::Orders || pass.read == OrderPageState::NoOrders)) {
        loginLost_ = false;
        window_->EndTrayAlert();
    }
    window_->SetWarning(strip, loginLost_);
}

bool Program::HoldsDataFolder() const {
    return folderLock_ && folderLock_->Held();
}

ControlActions Program::GuardDeliveries(ControlActions actions) {
    const QStringList guarded = {QStringLiteral("按钮_开始"), journal_page::kResendMail,
                                 journal_page::kResendChat, journal_page::kDeliverMissing};
    for (ControlAction& action : actions) {
        if (action.event == ControlAction::Event::Clicked && guarded.contains(action.control))
            action.run = [this, run = std::move(action.run)] {
                if (DeliveriesAllowed())
                    run();
            };
    }
    return actions;
}

bool Program::DeliveriesAllowed() {
    if (!folderLock_)
        return false;
    if (!folderLock_->Held()) {
        if (!folderLock_->TryLock()) {
            dialogs_->ShowMessage(folderLock_->Refusal() + QStringLiteral("这个窗口不会发货。"));
            return false;
        }
        // The other program has ended: the store is opened again as this program's own.
        store_->store().WithholdWrites({});
        storeOpen_ = static_cast<bool>(store_->Open(options_.dataDir));
        journal_->Open();
    }
    if (storeOpen_ && !store_->store().Audit().Clean()) {
        OfferForeignSqlRemoval();
        return false;
    }
    return true;
}

void Program::OfferForeignSqlRemoval() {
    const QString question =
        QStringLiteral(
            "数据库MDBfahuo.mdb里有不是本软件建立的触发器或视图：%1。本软件改动数据库时，"
            "触发器会跟着执行（例如把已发出的卡密改回未用，再发给别的买家）。在删除之前，"
            "本软件不发货，也不改动数据库。\n\n要删除它们吗？")
            .arg(store_->store().Audit().Names());
    // Answered when the seller gets to it; until then nothing is delivered or written.
    dialogs_->Ask({question, QStringLiteral("提示"), false}, [this](bool yes) {
        if (!yes || store_->store().Audit().Clean())
            return;
        const StoreResult removed = store_->RemoveForeignSql();
        if (!removed) {
            dialogs_->ShowMessage(QStringLiteral("没有删除成功：%1").arg(removed.error));
            return;
        }
        journal_->Open();
        dialogs_->ShowMessage(QStringLiteral("已删除，现在可以发货了。"));
    });
}

void Program::Shutdown() {
    if (ended_)
        return;
    ended_ = true;
    // The settings first: nothing that comes after may cost the seller what was typed.
    SaveSettings(*controls_, SettingsPath());
    engine_->ProgramEnding();
    channels_->StopQianniuFinder();
    if (endProgram_)
        endProgram_();
}

}  // namespace fahuo
