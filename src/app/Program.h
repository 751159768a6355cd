#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/ControlAction.h"

namespace fahuo {

class ChannelsModule;
class DataFolderLock;
class StoreModule;
class StorePages;
class TaobaoModule;
class DeliveryEngine;
class JournalPage;
class OpenPlatformPage;
class WindowSystem;
class MainWindow;
class UserDialogs;
class OrderSource;
class KeyViews;
class MailChannel;
class ChatChannel;
class WidgetControls;
class WidgetDialogs;
class SellerNotices;
class SellerAlerts;
struct PassRecord;

// From the command line (ParseCommandLine in app/CommandLine.h).
struct ProgramOptions {
    QString dataDir;     // confi.ini, MDBfahuo.mdb, exports and key files; default: program folder
    QString taobaoBase;  // empty: the real Taobao hosts; else every Taobao page at this base
    bool withBrowser = true;
    bool findQianniu = true;  // tests leave the drives alone
};

// The one place where the window and the libraries meet: it builds the window, gives each
// module the window's controls and dialogs, connects every module's ControlActions by control
// name, runs the start-up in order and ends the program.
//
// Ending: the monitor cycle runs inside nested event loops (its waits), so ending "even in the
// middle of a pass" cannot wait for those loops to unwind. Shutdown saves confi.ini, tells the
// engine (DeliveryEngine::ProgramEnding, the cycle stops at its next step), stops the Qianniu
// finder without waiting for its walk and then leaves the main event loop; if nested loops are
// running at that moment (a pass is under way) the process ends right there, after the
// settings are safe.
class Program : public QObject {
    Q_OBJECT
  public:
    // `dialogs` replaces the real message boxes (tests answer them); null for the real ones.
    explicit Program(ProgramOptions options, UserDialogs* dialogs = nullptr);
    ~Program() override;

    // Start-up, in order: settings, browser to the login page, the data folder's lock (held by
    // another program: the window only shows, it neither delivers nor writes the store), store
    // (when it cannot be opened: "连接数据库失败！" and nothing more starts; holding SQL the
    // program did not write: the seller is asked whether to remove it), list views, the journal
    // page and the stock in the status strip, drive list and Qianniu finder.
    void Start();
    // Stops the finder, saves the settings and ends the program (once).
    void Shutdown();

    MainWindow& Window() { return *window_; }
    DeliveryEngine& Engine() { return *engine_; }
    JournalPage& Journal() { return *journal_; }
    WidgetControls& Controls() { return *controls_; }
    UserDialogs& Dialogs() { return *dialogs_; }
    StoreModule& Store() { return *store_; }
    // Whether start-up opened MDBfahuo.mdb.
    bool StoreOpen() const { return storeOpen_; }
    // Whether this program holds the data folder (and so may deliver and write the store).
    bool HoldsDataFolder() const;
    TaobaoModule& Taobao() { return *taobao_; }
    QString DataDir() const { return options_.dataDir; }
    QString SettingsPath() const;
    // Control names of actions that found no control; empty when everything is wired.
    const QStringList& Unwired() const { return unwired_; }

    // How the program finally ends; tests replace it so the test process survives.
    void SetEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }

  private:
    void Connect(const ControlActions& actions);
    // After every pass: the journal page, and a lost login brought back to the seller (page 1
    // with the browser at the login page, a tray balloon, the strip in red) until a pass reads
    // the order list again.
    void PassDone(const PassRecord& pass);
    // The buttons that send buyers their goods run only when DeliveriesAllowed().
    ControlActions GuardDeliveries(ControlActions actions);
    // Holds the data folder (taking it now if its holder has ended since start-up) and the store
    // holds only the program's SQL (asking the seller to remove the rest); otherwise says why.
    bool DeliveriesAllowed();
    // Asks whether to remove what the store holds beyond the program's SQL, and removes it when
    // the seller answers 是.
    void OfferForeignSqlRemoval();

    ProgramOptions options_;
    std::unique_ptr<DataFolderLock> folderLock_;
    std::unique_ptr<WidgetDialogs> ownDialogs_;
    UserDialogs* dialogs_ = nullptr;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<WidgetControls> controls_;
    std::unique_ptr<WindowSystem> windows_;
    std::unique_ptr<StoreModule> store_;
    std::unique_ptr<StorePages> pages_;
    std::unique_ptr<ChannelsModule> channels_;
    std::unique_ptr<TaobaoModule> taobao_;
    // The engine's peers over the modules.
    std::unique_ptr<OrderSource> webOrders_;
    std::unique_ptr<OrderSource> topOrders_;
    std::unique_ptr<OrderSource> orders_;  // the one of the two the seller chose
    std::unique_ptr<KeyViews> keys_;
    std::unique_ptr<MailChannel> mail_;
    std::unique_ptr<ChatChannel> chat_;
    // Before the engine, which keeps a pointer to it.
    std::unique_ptr<SellerNotices> notices_;
    std::unique_ptr<DeliveryEngine> engine_;
    std::unique_ptr<JournalPage> journal_;
    std::unique_ptr<OpenPlatformPage> openPlatform_;
    std::unique_ptr<SellerAlerts> alerts_;
    bool loginLost_ = false;
    bool stockRecountQueued_ = false;
    std::function<void()> endProgram_;
    QStringList unwired_;
    bool ended_ = false;
    bool storeOpen_ = false;
};

}  // namespace fahuo
