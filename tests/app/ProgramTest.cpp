#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/WidgetControls.h"
#include "app/WidgetDialogs.h"
#include "engine/DeliveryEngine.h"
#include "store/StoreModule.h"
#include "store/StoreSchema.h"
#include "support/CliRunner.h"
#include "support/CookieFile.h"
#include "support/Peers.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"
#include "taobao/TaobaoModule.h"
#include "taobao/TaobaoSim.h"

using fahuo::test::RecordingDialogs;
using fahuo::test::VirtualClock;

class ProgramTest : public QObject {
    Q_OBJECT
  private slots:
    void arguments_data();
    void arguments();
    void commandLineAnswers_data();
    void commandLineAnswers();
    void qtOptionsSetAside_data();
    void qtOptionsSetAside();
    void misspeltOptionWithoutADisplay();
    void everyModuleActionFindsItsControl();
    void closingInTheMiddleOfAPassEndsIt();
    void minimisingLeavesTheCycleRunning();
    void aTaobaoWaitShowsInTheWindow();
    void trayTipFollowsDeliveriesWhileHidden();
    void noticeLeavesTheCallerGoing();
    void folderHeldByAnotherProgramOnlyShows();
    void foreignTriggerIsAskedAboutAtStart_data();
    void foreignTriggerIsAskedAboutAtStart();

  private:
    static fahuo::ProgramOptions Options(const QTemporaryDir& dir) {
        fahuo::ProgramOptions options;
        options.dataDir = dir.path();
        options.withBrowser = false;
        options.findQianniu = false;
        options.taobaoBase =
            QStringLiteral("http://127.0.0.1:9");  // nothing listens: refused at once
        return options;
    }
};

void ProgramTest::arguments_data() {
    using Action = fahuo::CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<QString>("taobaoBase");
    QTest::addColumn<QString>("error");
    auto row = [](const char* name, const QStringList& arguments, Action action,
                  const QString& dataDir = {}, const QString& taobaoBase = {},
                  const QString& error = {}) {
        QTest::newRow(name) << (QStringList{"fahuo"} + arguments) << static_cast<int>(action)
                            << dataDir << taobaoBase << error;
    };
    row("none", {}, Action::Run);
    row("separate values", {"--data-dir", "/srv/shop", "--taobao-base", "http://127.0.0.1:8123"},
        Action::Run, "/srv/shop", "http://127.0.0.1:8123");
    row("with equals signs", {"--taobao-base=http://h:1", "--data-dir=D:/店"}, Action::Run, "D:/店",
        "http://h:1");
    row("a folder starting with a dash needs the equals sign", {"--data-dir=-店"}, Action::Run,
        "-店");
    row("the browser's own arguments", {"--webEngineArgs", "--remote-debugging-port=9222", "x"},
        Action::Run);
    row("help", {"--data-dir", "D", "--help"}, Action::Help);
    row("short help", {"-h"}, Action::Help);
    row("help wins over a fault", {"--datadir", "X", "--help", "--version"}, Action::Help);
    row("version", {"--version"}, Action::Version);
    row("misspelt option", {"--datadir", "X"}, Action::Fail, {}, {},
        "fahuo: 不认识的选项 --datadir（fahuo --help 列出全部选项）");
    row("stray argument", {"shop"}, Action::Fail, {}, {},
        "fahuo: 多余的参数 shop（fahuo --help 列出全部选项）");
    row("folder missing at the end", {"--data-dir"}, Action::Fail, {}, {},
        "fahuo: --data-dir 后面要跟一个文件夹");
    row("folder missing before an option", {"--data-dir", "--taobao-base", "http://h:1"},
        Action::Fail, {}, {}, "fahuo: --data-dir 后面要跟一个文件夹");
    row("empty folder", {"--data-dir="}, Action::Fail, {}, {},
        "fahuo: --data-dir 后面要跟一个文件夹");
    row("address missing", {"--taobao-base"}, Action::Fail, {}, {},
        "fahuo: --taobao-base 后面要跟一个网址");
    row("not a web address", {"--taobao-base", "ftp://h"}, Action::Fail, {}, {},
        "fahuo: --taobao-base ftp://h 不是 http 或 https 网址");
    row("first fault named", {"--bogus", "--data-dir"}, Action::Fail, {}, {},
        "fahuo: 不认识的选项 --bogus（fahuo --help 列出全部选项）");
}

void ProgramTest::arguments() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, dataDir);
    QFETCH(QString, taobaoBase);
    QFETCH(QString, error);
    const fahuo::CommandLine line = fahuo::ParseCommandLine(arguments);
    QCOMPARE(static_cast<int>(line.action), action);
    QCOMPARE(line.error, error);
    if (line.action == fahuo::CommandLine::Action::Run) {
        QCOMPARE(line.options.dataDir, dataDir);
        QCOMPARE(line.options.taobaoBase, taobaoBase);
    }
}

void ProgramTest::commandLineAnswers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = fahuo::UsageText();
    QTest::newRow("help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("help with a folder")
        << QStringList{"--data-dir", "shop", "--help"} << 0 << usage << QString();
    QTest::newRow("version") << QStringList{"--version"} << 0 << fahuo::VersionText() << QString();
    QTest::newRow("misspelt option")
        << QStringList{"--datadir", "shop"} << 2 << QString()
        << "fahuo: 不认识的选项 --datadir（fahuo --help 列出全部选项）";
    QTest::newRow("folder missing")
        << QStringList{"--data-dir", "--taobao-base", "http://127.0.0.1:9"} << 2 << QString()
        << "fahuo: --data-dir 后面要跟一个文件夹";
    // Qt takes its own options before the program reads the rest.
    QTest::newRow("after Qt's options")
        << QStringList{"-platform",  "offscreen", "-style", "Fusion",
                       "--data-dir", "shop",      "--bogus"}
        << 2 << QString() << "fahuo: 不认识的选项 --bogus（fahuo --help 列出全部选项）";
}

// The built program answers and ends without opening a window or making a data folder: neither
// the one named nor a stray one in the current folder, nor anything in the program folder.
void ProgramTest::commandLineAnswers() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir cwd;
    const QStringList programFolder = QDir(fahuo::test::BinDir()).entryList();
    const fahuo::test::CliResult r =
        fahuo::test::RunProgram(QStringLiteral("fahuo"), arguments, cwd.path());
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(QString::fromLocal8Bit(r.out), out);
    // Qt may put warnings of its own before the program's one line.
    const QStringList said = QString::fromLocal8Bit(r.err).split(QLatin1Char('\n'));
    QCOMPARE(said.filter(QRegularExpression(QStringLiteral("^fahuo"))),
             err.isEmpty() ? QStringList() : QStringList{err.trimmed()});
    QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(fahuo::test::BinDir()).entryList(), programFolder);
}

void ProgramTest::qtOptionsSetAside_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("none") << QStringList{"fahuo"} << QStringList{"fahuo"};
    QTest::newRow("with values and flags")
        << QStringList{"fahuo",      "-platform", "offscreen",   "--style=Fusion", "-reverse",
                       "--data-dir", "D",         "-stylesheet", "a.qss"}
        << QStringList{"fahuo", "--data-dir", "D"};
    QTest::newRow("a misspelt option stays")
        << QStringList{"fahuo", "--platform", "xcb", "--datadir", "X"}
        << QStringList{"fahuo", "--datadir", "X"};
    QTest::newRow("the browser's arguments stay whole")
        << QStringList{"fahuo", "--webEngineArgs", "-style", "x"}
        << QStringList{"fahuo", "--webEngineArgs", "-style", "x"};
}

void ProgramTest::qtOptionsSetAside() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, left);
    QCOMPARE(fahuo::WithoutQtOptions(arguments), left);
}

// Started from a shell with no window system, a misspelt option still gets its one line and
// status 2, before Qt could end the program for want of a display.
void ProgramTest::misspeltOptionWithoutADisplay() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.start(fahuo::test::BinDir() + QStringLiteral("/fahuo"), {"--datadir", "X"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()),
             QStringLiteral("fahuo: 不认识的选项 --datadir（fahuo --help 列出全部选项）\n"));
}

void ProgramTest::everyModuleActionFindsItsControl() {
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    fahuo::Program program(Options(dir), &dialogs);
    program.SetEndProgram([]() {});
    program.Start();
    QCOMPARE(program.Unwired(), QStringList());
    // The test mail with an empty outbox: the channels module reports it.
    program.Window().Tabs()->setCurrentIndex(2);
    QTest::mouseClick(program.Window().findChild<QPushButton*>(QStringLiteral("按钮27")),
                      Qt::LeftButton);
    QCOMPARE(dialogs.messages.size(), 1);
}

void ProgramTest::closingInTheMiddleOfAPassEndsIt() {
    VirtualClock clock;
    fahuo::test::ScopedProgramClock useClock(&clock);
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    fahuo::Program program(Options(dir), &dialogs);
    int ended = 0;
    program.SetEndProgram([&]() { ++ended; });
    program.Start();
    program.Controls().SetText(QStringLiteral("编辑框_卖家旺旺"), QStringLiteral("关门前写的"));

    // Inside the fourth wait of the cycle the seller closes the window and answers No.
    int waits = 0;
    clock.onDelay = [&](int) {
        if (++waits == 4) {
            dialogs.answers = {false};
            program.Window().close();
        }
    };
    auto* start = program.Window().findChild<QPushButton*>(QStringLiteral("按钮_开始"));
    QTest::mouseClick(start, Qt::LeftButton);  // returns only once the cycle has stopped

    QCOMPARE(ended, 1);
    QCOMPARE(dialogs.questions, QStringList({QStringLiteral("提示|是否最小化？")}));
    QVERIFY(!program.Engine().cycle().Running());
    QCOMPARE(start->text(), QStringLiteral("工作中"));
    QVERIFY(!start->isEnabled());
    QFile saved(dir.filePath(QStringLiteral("confi.ini")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(
        saved.readAll().contains("\xb9\xd8\xc3\xc5\xc7\xb0\xd0\xb4\xb5\xc4"));  // 关门前写的, GBK
}

void ProgramTest::minimisingLeavesTheCycleRunning() {
    VirtualClock clock;
    fahuo::test::ScopedProgramClock useClock(&clock);
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    fahuo::Program program(Options(dir), &dialogs);
    int ended = 0;
    program.SetEndProgram([&]() { ++ended; });
    program.Start();
    program.Window().SetTrayAvailable(true);

    int waits = 0;
    int waitsWhileHidden = 0;
    clock.onDelay = [&](int) {
        ++waits;
        if (program.Window().isHidden())
            ++waitsWhileHidden;
        if (waits == 2) {
            dialogs.answers = {true};
            program.Window().close();
        }
        if (waits == 12) {
            dialogs.answers = {false};
            program.Window().show();
            program.Window().close();
        }
    };
    QTest::mouseClick(program.Window().findChild<QPushButton*>(QStringLiteral("按钮_开始")),
                      Qt::LeftButton);
    QCOMPARE(ended, 1);
    QVERIFY(waitsWhileHidden >= 9);
}

// While a Taobao request holds the clicks back, the window shows the wait cursor and says in the
// status strip what it waits for; both go once the request has ended.
void ProgramTest::aTaobaoWaitShowsInTheWindow() {
    QTcpServer silent;  // takes the request and answers nothing until the test lets it go
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    fahuo::ProgramOptions options = Options(dir);
    options.taobaoBase = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    fahuo::Program program(options, &dialogs);
    program.SetEndProgram([]() {});
    program.Start();
    const QString strip = QStringLiteral("分组框1");
    QString shownWhileWaiting;
    bool waitCursorWhileWaiting = false;
    connect(&silent, &QTcpServer::newConnection, this, [&]() {
        QTcpSocket* request = silent.nextPendingConnection();
        QTimer::singleShot(100, request, [&, request]() {
            shownWhileWaiting = program.Controls().Text(strip);
            waitCursorWhileWaiting = QApplication::overrideCursor() &&
                                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            request->abort();
        });
    });
    program.Window().findChild<QPushButton*>(QStringLiteral("按钮18"))->click();
    QCOMPARE(shownWhileWaiting, QStringLiteral("正在获取在售宝贝…"));
    QVERIFY(waitCursorWhileWaiting);
    QCOMPARE(program.Controls().Text(strip), QString());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("在监控淘宝窗口先登录一下，获取才成功")});
}

// The seller minimises to the tray before starting; an order delivered meanwhile shows in the
// tray tip at once.
void ProgramTest::trayTipFollowsDeliveriesWhileHidden() {
    if (qEnvironmentVariableIsEmpty("FAHUO_SMTP_PORT"))
        FAHUO_PEER_MISSING("needs the SMTP server of ./test (FAHUO_SMTP_*)");
    fahuo::test::TaobaoSim sim;
    QVERIFY2(sim.Start(), qPrintable(sim.error()));
    sim.AddOrders({QJsonObject{{"itemTitle", QStringLiteral("迅雷白金会员 7天")},
                               {"buyerNick", "tb_buyer2"},
                               {"buyerEmail", "tray@fahuo.test"},
                               {"orderNumber", "20141114043500"},
                               {"unitPrice", "5.00"},
                               {"quantity", 1},
                               {"orderId", "1002"}}});
    VirtualClock clock;
    fahuo::test::ScopedProgramClock useClock(&clock);
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    fahuo::ProgramOptions options = Options(dir);
    options.taobaoBase = sim.Base();
    fahuo::Program program(options, &dialogs);
    int ended = 0;
    program.SetEndProgram([&]() { ++ended; });
    program.Start();
    QVERIFY(fahuo::test::TaobaoSim::LogIn(program.Taobao().Http(), sim.Hosts()));
    QVERIFY(program.Store().store().Insert(
        QStringLiteral("产品表"), {QStringLiteral("产品"), QStringLiteral("方式")},
        {QStringLiteral("迅雷白金会员 7天"), QStringLiteral("直接下载")}));
    // A delivery counts once its goods reached the buyer: by mail, through the test's server.
    QVERIFY(program.Store().store().Insert(
        QStringLiteral("发件箱"),
        {QStringLiteral("发件箱"), QStringLiteral("密码"), QStringLiteral("邮箱服务器"),
         QStringLiteral("端口")},
        {QStringLiteral("shop@fahuo.test"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"),
         qEnvironmentVariable("FAHUO_SMTP_PORT")}));
    program.Store().RefreshView(QStringLiteral("超级列表框_发货"));
    program.Store().RefreshView(QStringLiteral("超级列表框_发件箱"));
    program.Controls().SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);

    program.Window().SetTrayAvailable(true);
    dialogs.answers = {true};
    program.Window().close();
    QVERIFY(program.Window().isHidden());
    QSystemTrayIcon* tray = program.Window().Tray();
    QCOMPARE(tray->toolTip(), QStringLiteral("已经成功交易0笔生意"));

    QStringList tipsWhileHidden;
    int waits = 0;
    clock.onDelay = [&](int) {
        if (program.Window().isHidden() && !tipsWhileHidden.contains(tray->toolTip()))
            tipsWhileHidden.append(tray->toolTip());
        if (++waits == 6) {
            dialogs.answers = {false};
            program.Window().show();
            program.Window().close();
        }
    };
    QTest::mouseClick(program.Window().findChild<QPushButton*>(QStringLiteral("按钮_开始")),
                      Qt::LeftButton);
    QCOMPARE(ended, 1);
    QCOMPARE(sim.Consignments().size(), 1);
    QCOMPARE(tipsWhileHidden, QStringList({QStringLiteral("已经成功交易0笔生意"),
                                           QStringLiteral("已经成功交易1笔生意")}));
}

void ProgramTest::noticeLeavesTheCallerGoing() {
    // The finder's notice arrives in the middle of a pass: the call must come back at once,
    // with the box still up and nothing else blocked by it.
    fahuo::WidgetDialogs dialogs;
    const QString text = QStringLiteral("电脑中根本没有安装千牛，下载按默认路径安装吧！");
    dialogs.ShowNotice(text);
    QPointer<QMessageBox> box;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMessageBox*>(widget);
            candidate && candidate->text() == text)
            box = candidate;
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    // OK closes it, and a closed notice is gone.
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(box.isNull());
}

namespace {

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool RunOnStore(const QString& path, const QString& statement) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec(statement);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
    return ok;
}

}  // namespace

// The window started while fahuo-cli delivers from the same folder: it says which process holds
// the folder, shows the lists, writes nothing and does not deliver, even when 开始 is pressed;
// once that process is gone (killed, its lock file left behind) 开始 takes the folder over and
// delivers.
void ProgramTest::folderHeldByAnotherProgramOnlyShows() {
    fahuo::test::TaobaoSim sim;
    QVERIFY2(
        sim.Start({QStringLiteral("--shop"),
                   fahuo::test::SourcePath(QStringLiteral("tools/taobao-sim/demo-shop.json"))}),
        qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("MDBfahuo.mdb"));
    {
        fahuo::LocalStore store;
        QVERIFY(store.Open(dir.path()));
        QVERIFY(store.Insert(fahuo::table::kProducts,
                             {QStringLiteral("产品"), QStringLiteral("方式")},
                             {QStringLiteral("迅雷白金会员 7天"), QStringLiteral("直接下载")}));
    }
    const QString cookies = dir.filePath(QStringLiteral("cookies.txt"));
    QVERIFY(fahuo::test::WriteCookieFile(cookies, {}));
    // Its list cannot be read (nothing listens there); it then pauses ten minutes between passes.
    QProcess holder;
    holder.start(
        fahuo::test::BinDir() + QStringLiteral("/fahuo-cli"),
        {QStringLiteral("pass"), QStringLiteral("--data-dir"), dir.path(),
         QStringLiteral("--cookies"), cookies, QStringLiteral("--taobao-base"),
         QStringLiteral("http://127.0.0.1:9"), QStringLiteral("--passes"), QStringLiteral("2"),
         QStringLiteral("--set"), QStringLiteral("编辑框_发后延迟=600000")});
    QVERIFY(holder.waitForStarted());
    const QByteArray holderPid = QByteArray::number(holder.processId());
    const QString lockPath = dir.filePath(QStringLiteral("fahuo.lock"));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += holder.readAllStandardError()).contains(QStringLiteral("第1次扫描：").toUtf8()),
        20000);
    QVERIFY(FileBytes(lockPath).startsWith(holderPid + '\n'));
    const QByteArray storeBefore = FileBytes(storePath);

    VirtualClock clock;
    fahuo::test::ScopedProgramClock useClock(&clock);
    RecordingDialogs dialogs;
    fahuo::ProgramOptions options = Options(dir);
    options.taobaoBase = sim.Base();
    fahuo::Program program(options, &dialogs);
    int ended = 0;
    program.SetEndProgram([&]() { ++ended; });
    program.Start();
    QVERIFY(fahuo::test::TaobaoSim::LogIn(program.Taobao().Http(), sim.Hosts()));
    program.Controls().SetTicked(QStringLiteral("选择框_发送邮件开关"), false);
    program.Controls().SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);
    const QString held = QStringLiteral("正由另一个程序使用：fahuo-cli（进程号 %1，电脑")
                             .arg(QString::fromLatin1(holderPid));
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].contains(held) &&
                 dialogs.messages[0].contains(QStringLiteral("这个窗口只能查看")),
             qPrintable(dialogs.messages[0]));
    QVERIFY(program.StoreOpen());
    QVERIFY(!program.HoldsDataFolder());
    QCOMPARE(program.Store().ViewModel(QStringLiteral("超级列表框_发货"))->rowCount(), 1);

    auto* start = program.Window().findChild<QPushButton*>(QStringLiteral("按钮_开始"));
    const qsizetype waitsBefore = clock.delays.size();
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(dialogs.messages.size(), 2);
    QVERIFY2(dialogs.messages[1].contains(held), qPrintable(dialogs.messages[1]));
    QVERIFY(start->isEnabled());
    QCOMPARE(clock.delays.size(), waitsBefore);  // the cycle never began
    const fahuo::StoreResult refused = program.Store().store().Insert(
        fahuo::table::kCountKeys, {QStringLiteral("卡密")}, {QStringLiteral("K1")});
    QCOMPARE(refused.failure, fahuo::StoreFailure::Withheld);
    QVERIFY(sim.Consignments().isEmpty());
    QCOMPARE(FileBytes(storePath), storeBefore);

    holder.kill();
    holder.waitForFinished();
    QVERIFY(FileBytes(lockPath).startsWith(holderPid + '\n'));
    int waits = 0;
    clock.onDelay = [&](int) {
        if (++waits == 8) {
            dialogs.answers = {false};
            program.Window().close();
        }
    };
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(ended, 1);
    QVERIFY(program.HoldsDataFolder());
    QCOMPARE(sim.Consignments().size(), 1);
    QVERIFY(!FileBytes(lockPath).startsWith(holderPid + '\n'));
}

void ProgramTest::foreignTriggerIsAskedAboutAtStart_data() {
    QTest::addColumn<bool>("remove");
    QTest::newRow("是") << true;
    QTest::newRow("否") << false;
}

// A store with a trigger the program did not write: the seller is asked, in a question naming
// it, whether to remove it. Yes removes it; No leaves the store unchanged and 开始 asks again.
void ProgramTest::foreignTriggerIsAskedAboutAtStart() {
    QFETCH(bool, remove);
    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("MDBfahuo.mdb"));
    {
        fahuo::LocalStore store;
        QVERIFY(store.Open(dir.path()));
    }
    QVERIFY(RunOnStore(storePath, QStringLiteral("create trigger 回收 after update on 直接计数 "
                                                 "begin select 1; end")));
    RecordingDialogs dialogs;
    dialogs.answers = {remove};
    fahuo::Program program(Options(dir), &dialogs);
    program.SetEndProgram([]() {});
    program.Start();
    QCOMPARE(dialogs.questions.size(), 1);
    const QString& question = dialogs.questions[0];
    QVERIFY2(question.startsWith(QStringLiteral("提示|")) &&
                 question.contains(QStringLiteral("触发器 回收（表 直接计数）")) &&
                 question.contains(QStringLiteral("要删除它们吗？")),
             qPrintable(question));
    const fahuo::StoreResult insert = program.Store().store().Insert(
        fahuo::table::kCountKeys, {QStringLiteral("卡密")}, {QStringLiteral("K1")});
    if (remove) {
        QCOMPARE(dialogs.LastMessage(), QStringLiteral("已删除，现在可以发货了。"));
        QVERIFY(insert);
        QVERIFY(program.Store().store().Audit().Clean());
        return;
    }
    QCOMPARE(insert.failure, fahuo::StoreFailure::Withheld);
    dialogs.answers = {false};
    auto* start = program.Window().findChild<QPushButton*>(QStringLiteral("按钮_开始"));
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(dialogs.questions.size(), 2);
    QVERIFY(start->isEnabled());
    QVERIFY(!program.Engine().cycle().Running());
    QVERIFY(!program.Store().store().Audit().Clean());
}

QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
