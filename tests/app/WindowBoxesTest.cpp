// The real window with its real message boxes, run against taobao-sim: a box the seller leaves
// open never holds up the deliveries, and a login the shop ends comes back to the seller.
#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/WidgetControls.h"
#include "engine/DeliveryEngine.h"
#include "store/StoreModule.h"
#include "support/VirtualClock.h"
#include "taobao/TaobaoModule.h"
#include "taobao/TaobaoSim.h"

using fahuo::test::TaobaoSim;
using fahuo::test::VirtualClock;

namespace {

// One of the demo shop's orders, with the buyer's mail address.
const QString kTitle = QStringLiteral("QQ会员 一个月 自动发货");

// A box of the program's showing that text, or null.
QMessageBox* OpenBox(const QString& text) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->text().startsWith(text))
            return box;
    }
    return nullptr;
}

}  // namespace

class WindowBoxesTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void anOpenBoxHoldsNothingUp_data();
    void anOpenBoxHoldsNothingUp();
    void aLostLoginComesBackToTheSeller();

  private:
    // The window over a fresh data folder with the demo shop's product that sells by download,
    // its own message boxes, logged in at the sim, a sending mailbox at the SMTP server of
    // ./test, chat off: an order is delivered when its mail reached the buyer.
    void StartProgram() {
        fahuo::ProgramOptions options;
        options.dataDir = dir_->path();
        options.withBrowser = false;
        options.findQianniu = false;
        options.taobaoBase = sim_->Base();
        program_ = new fahuo::Program(options);
        program_->SetEndProgram([]() {});
        program_->Start();
        QVERIFY(QTest::qWaitForWindowExposed(&program_->Window()));
        QVERIFY(TaobaoSim::LogIn(program_->Taobao().Http(), sim_->Hosts()));
        QVERIFY(program_->Store().store().Insert(QStringLiteral("产品表"),
                                                 {QStringLiteral("产品"), QStringLiteral("方式")},
                                                 {kTitle, QStringLiteral("直接下载")}));
        program_->Store().RefreshView(QStringLiteral("超级列表框_发货"));
        QVERIFY(program_->Store().store().Insert(
            QStringLiteral("发件箱"),
            {QStringLiteral("发件箱"), QStringLiteral("密码"), QStringLiteral("邮箱服务器"),
             QStringLiteral("端口")},
            {QStringLiteral("shop@fahuo.test"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"),
             qEnvironmentVariable("FAHUO_SMTP_PORT")}));
        program_->Store().RefreshView(QStringLiteral("超级列表框_发件箱"));
        Controls().SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);
    }
    fahuo::WidgetControls& Controls() { return program_->Controls(); }
    void Click(const QString& button) {
        program_->Window().findChild<QAbstractButton*>(button)->click();
    }
    // Runs the cycle from the start button; each wait of it runs `inWait` with the wait's number
    // until that returns false, and the cycle stops there (or after 60 waits).
    void RunCycle(const std::function<bool(int wait)>& inWait) {
        int waits = 0;
        clock_.onDelay = [&](int) {
            if (!inWait(++waits) || waits >= 60)
                program_->Engine().ProgramEnding();
        };
        QTest::mouseClick(program_->Window().findChild<QPushButton*>(QStringLiteral("按钮_开始")),
                          Qt::LeftButton);
        clock_.onDelay = nullptr;
    }

    TaobaoSim* sim_ = nullptr;
    QTemporaryDir* dir_ = nullptr;
    VirtualClock clock_;
    fahuo::test::ScopedProgramClock* useClock_ = nullptr;
    fahuo::Program* program_ = nullptr;
};

void WindowBoxesTest::init() {
    if (qEnvironmentVariableIsEmpty("FAHUO_SMTP_PORT"))
        QSKIP("needs the SMTP server of ./test (FAHUO_SMTP_*)");
    sim_ = new TaobaoSim;
    QVERIFY2(
        sim_->Start({QStringLiteral("--shop"),
                     fahuo::test::SourcePath(QStringLiteral("tools/taobao-sim/demo-shop.json"))}),
        qPrintable(sim_->error()));
    dir_ = new QTemporaryDir;
    clock_.onDelay = nullptr;
    useClock_ = new fahuo::test::ScopedProgramClock(&clock_);
}

void WindowBoxesTest::cleanup() {
    delete program_;
    program_ = nullptr;
    delete useClock_;
    delete dir_;
    delete sim_;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget))
            delete widget;
    }
}

void WindowBoxesTest::anOpenBoxHoldsNothingUp_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("a message") << "message"
                               << "使用方式没有选择！使用方式不要填写，只能选择！";
    QTest::newRow("a notice") << "notice"
                              << "电脑中根本没有安装千牛，下载按默认路径安装吧！";
    QTest::newRow("a question") << "question"
                                << "确定删除全部 1 条记录吗？";
    QTest::newRow("the test mail's outcome") << "test mail"
                                             << "试发";
    QTest::newRow("添加记录成功") << "added"
                                  << "添加记录成功";
}

// The box is opened in the middle of a pass, as a seller's click inside one of its waits would,
// and left open: the paid order is delivered all the same, with the box still up.
void WindowBoxesTest::anOpenBoxHoldsNothingUp() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    StartProgram();
    const std::function<void()> open = [&] {
        if (kind == "message") {
            Click(QStringLiteral("按钮13"));
        } else if (kind == "notice") {
            program_->Dialogs().ShowNotice(text);
        } else if (kind == "question") {
            Click(QStringLiteral("按钮20"));
        } else if (kind == "test mail") {
            Click(QStringLiteral("按钮27"));
        } else {
            Controls().SetText(QStringLiteral("编辑框_发件箱发件箱"),
                               QStringLiteral("new@b.example"));
            Click(QStringLiteral("按钮25"));
        }
    };
    bool openAtOnce = false;
    bool openWhenDelivered = false;
    RunCycle([&](int wait) {
        if (wait == 1) {
            open();
            openAtOnce = OpenBox(text) != nullptr;
        }
        if (Controls().Text(QStringLiteral("标签_成功次数")) == QStringLiteral("1")) {
            openWhenDelivered = OpenBox(text) != nullptr;
            return false;
        }
        return true;
    });
    QVERIFY(openAtOnce);
    QCOMPARE(sim_->Consignments().size(), 1);
    QVERIFY(openWhenDelivered);
    QMessageBox* box = OpenBox(text);
    QVERIFY(box);
    if (kind == "question") {
        // Answered at last, with 否: the mailbox stays.
        box->button(QMessageBox::No)->click();
        QTRY_VERIFY(!OpenBox(text));
        QCOMPARE(Controls().RowCount(QStringLiteral("超级列表框_发件箱")), 1);
    }
}

// The shop ends the login between two passes: page 1 comes forward, the strip says so in red
// and the tray gives a balloon; logged in again, the next pass delivers and the strip is calm.
void WindowBoxesTest::aLostLoginComesBackToTheSeller() {
    StartProgram();
    fahuo::MainWindow& window = program_->Window();
    window.Tabs()->setCurrentIndex(3);
    const QString strip = QStringLiteral("标签_扫描结果");
    QLabel* stripLabel = window.findChild<QLabel*>(strip);
    const QColor calm = stripLabel->palette().color(QPalette::WindowText);
    QString lostText;
    QColor lostColour;
    int pageWhenLost = -1;
    bool trayWhenLost = false;
    int phase = 0;
    RunCycle([&](int) {
        const QString delivered = Controls().Text(QStringLiteral("标签_成功次数"));
        if (phase == 0 && delivered == QStringLiteral("1")) {
            sim_->LogOutEveryone();
            phase = 1;
        } else if (phase == 1 && Controls().Text(strip).startsWith(QStringLiteral("淘宝登录"))) {
            lostText = Controls().Text(strip);
            lostColour = stripLabel->palette().color(QPalette::WindowText);
            pageWhenLost = window.Tabs()->currentIndex();
            trayWhenLost = window.Tray()->isVisible();
            // The seller logs in again and a new order is paid.
            if (!TaobaoSim::LogIn(program_->Taobao().Http(), sim_->Hosts()))
                return false;
            sim_->AddOrders({QJsonObject{{"itemTitle", kTitle},
                                         {"buyerNick", "tb_buyer3"},
                                         {"buyerEmail", "buyer3@qq.com"},
                                         {"orderNumber", "20141114050000"},
                                         {"unitPrice", "5.00"},
                                         {"quantity", 1},
                                         {"orderId", "1003"}}});
            phase = 2;
        } else if (phase == 2 && delivered == QStringLiteral("2")) {
            return false;
        }
        return true;
    });
    QCOMPARE(lostText, QStringLiteral("淘宝登录已失效，请重新登录"));
    QCOMPARE(lostColour, QColor(0xC0, 0x10, 0x10));
    QCOMPARE(pageWhenLost, 0);
    QVERIFY(trayWhenLost);
    QCOMPARE(Controls().Text(QStringLiteral("标签_成功次数")), QStringLiteral("2"));
    QVERIFY2(Controls().Text(strip).startsWith(QStringLiteral("上次扫描")),
             qPrintable(Controls().Text(strip)));
    QCOMPARE(stripLabel->palette().color(QPalette::WindowText), calm);
    QVERIFY(!window.Tray()->isVisible());
}

QTEST_MAIN(WindowBoxesTest)
#include "WindowBoxesTest.moc"
