#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <functional>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/SettingsFile.h"
#include "app/WidgetControls.h"
#include "store/StoreModule.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "taobao/TaobaoModule.h"
#include "taobao/TaobaoSim.h"

namespace {

// A fresh data folder. They all go when the process ends: the browser engine still writes to
// its folder for a moment after the program is gone, until the application itself is.
QString NewDataDir() {
    static QTemporaryDir root;
    static int made = 0;
    const QString dir = QDir(root.path()).filePath(QString::number(++made));
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

// The seller's first minutes, in the real window against taobao-sim: the browser on page 1
// opens the login page, logging in hides it and shows the on-sale group, and 按钮18 lists the
// shop's titles.
class WindowLoginTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void loginRevealsPageOneAndFetchesTitles();
    void deliversAnOrderEndToEnd();
    void loginSurvivesARestart_data();
    void loginSurvivesARestart();
    void openPlatformDeliversWithoutTheBrowser();

  private:
    QWebEngineView* Browser() const {
        return program_->Window().findChild<QWebEngineView*>(QStringLiteral("互联网浏览器1"));
    }
    // Fills and sends the shop's login form; true once the browser has hidden.
    bool SubmitLogin() {
        Browser()->page()->runJavaScript(
            QStringLiteral("document.getElementById('TPL_username').value = 'demo';"
                           "document.getElementById('TPL_password').value = 'demo';"
                           "document.getElementById('login-form').submit();"));
        return QTest::qWaitFor([this]() { return Browser()->isHidden(); }, 60000);
    }

    void MakeProgram();
    // A count-key product typed in on page 4 and its keys pasted on page 6, as a seller does.
    void AddCountProduct(const QString& title, const QString& keys) {
        fahuo::Program& program = *program_;
        fahuo::WidgetControls& c = program.Controls();
        auto* method = program.Window().findChild<QComboBox*>(QStringLiteral("组合框_产品方式"));
        method->setCurrentIndex(method->findText(QStringLiteral("直接计数")));
        emit method->activated(method->currentIndex());
        c.SetText(QStringLiteral("组合框_产品产品"), title);
        c.SetText(QStringLiteral("编辑框_产品最低价"), QStringLiteral("1"));
        c.SetText(QStringLiteral("编辑框_产品最低价天"), QStringLiteral("1"));
        c.SetText(QStringLiteral("编辑框_产品赠送数"), QStringLiteral("0"));
        program.Window().findChild<QPushButton*>(QStringLiteral("按钮_产品进产品表"))->click();
        c.SetText(QStringLiteral("组合框_直接计数产品"), title);
        dialogs_.clipboard = keys;
        program.Window().findChild<QPushButton*>(QStringLiteral("按钮_粘贴Q"))->click();
    }
    // Presses start (the cycle runs inside the click) and closes the program, answering 否 to
    // the closing question, once done() holds or after giveUpMs. True when done() held.
    bool RunUntil(const std::function<bool()>& done, int giveUpMs) {
        fahuo::Program& program = *program_;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&]() {
            if (done()) {
                watch.stop();
                dialogs_.answers = {false};
                program.Window().close();
            }
        });
        watch.start(100);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&]() {
            dialogs_.answers = {false};
            program.Window().close();
        });
        giveUp.start(giveUpMs);
        program.Window().findChild<QPushButton*>(QStringLiteral("按钮_开始"))->click();
        return giveUp.isActive();
    }

    fahuo::test::TaobaoSim* sim_ = nullptr;
    QString dataDir_;
    fahuo::test::RecordingDialogs dialogs_;
    fahuo::Program* program_ = nullptr;  // made, not started
};

void WindowLoginTest::init() {
    sim_ = new fahuo::test::TaobaoSim;
    QVERIFY2(
        sim_->Start({QStringLiteral("--shop"),
                     fahuo::test::SourcePath(QStringLiteral("tools/taobao-sim/demo-shop.json"))}),
        qPrintable(sim_->error()));
    dataDir_ = NewDataDir();
    dialogs_ = fahuo::test::RecordingDialogs();
    MakeProgram();
}

void WindowLoginTest::MakeProgram() {
    fahuo::ProgramOptions options;
    options.dataDir = dataDir_;
    options.taobaoBase = sim_->Base();
    options.findQianniu = false;
    program_ = new fahuo::Program(options, &dialogs_);
    program_->SetEndProgram([]() {});
}

void WindowLoginTest::cleanup() {
    delete program_;
    program_ = nullptr;
    delete sim_;
}

void WindowLoginTest::loginRevealsPageOneAndFetchesTitles() {
    QWebEngineView* browser = Browser();
    QVERIFY(browser);
    QSignalSpy loaded(browser, &QWebEngineView::loadFinished);
    program_->Start();
    QTRY_VERIFY_WITH_TIMEOUT(loaded.size() >= 1, 60000);
    QCOMPARE(browser->url().path(), QStringLiteral("/member/login.jhtml"));
    QWidget* onSale = program_->Window().Control(QStringLiteral("分组框_取得淘宝上在售产品名"));
    QVERIFY(browser->isVisible());
    QVERIFY(onSale->visibleRegion().isEmpty());  // covered by the browser

    QVERIFY(SubmitLogin());
    QVERIFY(!onSale->visibleRegion().isEmpty());

    QStringList titles;
    for (const QJsonValue& item : sim_->Items())
        titles.append(item.toObject().value(QStringLiteral("title")).toString());
    QVERIFY(!titles.isEmpty());
    QTest::mouseClick(program_->Window().findChild<QPushButton*>(QStringLiteral("按钮18")),
                      Qt::LeftButton);
    const QString combo = QStringLiteral("组合框_在售产品");
    QTRY_COMPARE_WITH_TIMEOUT(program_->Controls().Items(combo), titles, 30000);
    QCOMPARE(program_->Controls().Text(combo), QStringLiteral("有了！请选择"));
    QCOMPARE(dialogs_.messages, QStringList());
}

// A seller sets up a direct-count product and its keys through the window, logs in, presses
// start: the paid order is delivered, shipped on the shop and counted.
void WindowLoginTest::deliversAnOrderEndToEnd() {
    QSignalSpy loaded(Browser(), &QWebEngineView::loadFinished);
    program_->Start();
    QVERIFY(loaded.wait(60000));
    QVERIFY(SubmitLogin());
    fahuo::Program& program = *program_;
    fahuo::test::RecordingDialogs& dialogs = dialogs_;
    fahuo::WidgetControls& c = program.Controls();

    const QString title = QStringLiteral("QQ会员 一个月 自动发货");
    AddCountProduct(title, QStringLiteral("Q1001\r\nQ1002\r\nQ1003\r\n"));
    QCOMPARE(dialogs.messages, QStringList({QStringLiteral("添加记录成功"),
                                            QStringLiteral("添加记录成功！共加：3个")}));
    c.SetTicked(QStringLiteral("选择框_发送邮件开关"), false);
    c.SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);
    c.SetText(QStringLiteral("编辑框_发后延迟"), QStringLiteral("500"));

    // The cycle runs inside the click; once the order is consigned the seller closes the program.
    RunUntil([this] { return sim_->Consignments().size() == 1; }, 120000);

    // Mail and chat are off: nothing reached the buyer, so nothing is counted.
    QCOMPARE(c.Text(QStringLiteral("标签_成功次数")), QStringLiteral("0"));
    QCOMPARE(c.Text(QStringLiteral("标签_总金额")), QStringLiteral("0"));
    const QJsonArray consignments = sim_->Consignments();
    QCOMPARE(consignments.size(), 1);
    const QString view = QStringLiteral("超级列表框_直接计数");
    program.Store().RefreshCountKeyView();
    QStringList used;
    for (int r = 0; r < c.RowCount(view); ++r)
        used.append(c.Cell(view, r, 2) + QLatin1Char(':') + c.Cell(view, r, 3) + QLatin1Char(':') +
                    c.Cell(view, r, 4));
    QCOMPARE(used, QStringList({"Q1001:已用:青鸾买家", "Q1002:已用:青鸾买家", "Q1003:未用:"}));
}

void WindowLoginTest::loginSurvivesARestart_data() {
    QTest::addColumn<bool>("stillValid");
    QTest::newRow("saved login still valid") << true;
    QTest::newRow("shop ended the login meanwhile") << false;
}

// The seller logs in, closes the program and starts it again on the same data folder: with the
// saved login still good the browser hides by itself and the orders are read at once; with the
// login gone it stays at the login page.
void WindowLoginTest::loginSurvivesARestart() {
    QFETCH(bool, stillValid);
    QSignalSpy loaded(Browser(), &QWebEngineView::loadFinished);
    program_->Start();
    QVERIFY(loaded.wait(60000));
    QVERIFY(SubmitLogin());
    dialogs_.answers = {false};
    QVERIFY(program_->Window().close());
    delete program_;
    program_ = nullptr;
    QVERIFY(QDir(QDir(dataDir_).filePath(QStringLiteral("browser"))).exists());
    if (!stillValid)
        sim_->LogOutEveryone();

    MakeProgram();
    QWebEngineView* browser = Browser();
    QSignalSpy reloaded(browser, &QWebEngineView::loadFinished);
    program_->Start();
    QTRY_VERIFY_WITH_TIMEOUT(reloaded.size() >= 1, 60000);
    if (!stillValid) {
        QCOMPARE(browser->url().path(), QStringLiteral("/member/login.jhtml"));
        QVERIFY(!browser->isHidden());
        QVERIFY(program_->Taobao().ReadOrderList().isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(browser->isHidden(), 30000);
    QCOMPARE(browser->url().path(), QStringLiteral("/my_taobao.htm"));
    QVERIFY(!program_->Window()
                 .Control(QStringLiteral("分组框_取得淘宝上在售产品名"))
                 ->visibleRegion()
                 .isEmpty());
    QStringList numbers;
    for (const fahuo::OrderRecord& order : program_->Taobao().ReadOrderList())
        numbers.append(order.orderNumber);
    QCOMPARE(numbers.size(), sim_->Orders().size());
    QCOMPARE(dialogs_.messages, QStringList());
}

// The seller chooses the open platform on page 9: page 1's browser is covered by a note saying
// it is not needed, the test button reaches the gateway, and 开始 delivers a paid trade and ships
// it without anybody logging in to the pages. The choice is kept in confi.ini.
void WindowLoginTest::openPlatformDeliversWithoutTheBrowser() {
    program_->Start();
    fahuo::Program& program = *program_;
    fahuo::WidgetControls& c = program.Controls();
    auto* note = program.Window().findChild<QLabel*>(QStringLiteral("标签_开放平台浏览器"));
    QVERIFY(note);
    QVERIFY(!note->isVisible());
    auto* source = program.Window().findChild<QComboBox*>(QStringLiteral("组合框_订单来源"));
    source->setCurrentIndex(source->findText(QStringLiteral("淘宝开放平台")));
    QVERIFY(note->isVisible());
    QCOMPARE(note->geometry(), Browser()->geometry());
    QVERIFY(Browser()->visibleRegion().isEmpty());  // under the note
    c.SetText(QStringLiteral("编辑框_开放平台AppKey"), QStringLiteral("12345678"));
    c.SetText(QStringLiteral("编辑框_开放平台AppSecret"), QStringLiteral("sim-app-secret"));
    c.SetText(QStringLiteral("编辑框_开放平台SessionKey"), QStringLiteral("sim-session-key"));
    c.SetText(QStringLiteral("编辑框_开放平台网关"), sim_->GatewayUrl());
    program.Window().findChild<QPushButton*>(QStringLiteral("按钮_测试开放平台"))->click();
    QVERIFY2(dialogs_.LastMessage().startsWith(QStringLiteral("测试成功")),
             qPrintable(dialogs_.LastMessage()));

    const QString title = QStringLiteral("QQ会员 一个月 自动发货");
    AddCountProduct(title, QStringLiteral("Q2001\r\nQ2002\r\n"));
    c.SetTicked(QStringLiteral("选择框_发送邮件开关"), false);
    c.SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);
    QCOMPARE(sim_->AddTrades({QJsonObject{
                 {"tid", "4000000000000000077"},
                 {"orders", QJsonArray{QJsonObject{{"title", title}, {"price", "1.00"}}}}}}),
             QString());

    QVERIFY(RunUntil(
        [this] { return sim_->Trades()[0].toObject()[QStringLiteral("shipped")].toBool(); },
        60000));
    QVERIFY(sim_->Consignments().isEmpty());  // not a single page request
    program.Store().RefreshCountKeyView();
    const QString view = QStringLiteral("超级列表框_直接计数");
    QCOMPARE(c.Cell(view, 0, 3), QStringLiteral("已用"));
    QCOMPARE(c.Cell(view, 1, 3), QStringLiteral("未用"));

    fahuo::test::MapControls saved;
    QVERIFY(fahuo::LoadSettings(saved, program.SettingsPath()));
    QCOMPARE(saved.Text(QStringLiteral("组合框_订单来源")), QStringLiteral("淘宝开放平台"));
    QCOMPARE(saved.Text(QStringLiteral("编辑框_开放平台SessionKey")),
             QStringLiteral("sim-session-key"));
}

QTEST_MAIN(WindowLoginTest)
#include "WindowLoginTest.moc"
