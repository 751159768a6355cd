#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "ScriptedWindowSystem.h"
#include "channels/ChannelsModule.h"
#include "channels/ChatSteps.h"
#include "channels/QianniuChat.h"
#include "channels/QianniuFinder.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"
#include "text/Gbk.h"

using namespace fahuo;
using fahuo::test::ScriptedWindowSystem;

namespace {

std::string Gbk(const QString& text) {
    return EncodeGbk(text).toStdString();
}

enum class Tree { Whole, NoWindow, TwoChildren, NoSplitter, OneSplitterChild, NoInputBox };

struct ChatWindows {
    WindowHandle chat = 0;
    WindowHandle input = 0;
};

// The seller's chat window with decoys wherever a wrong step would land: another seller's
// window, a window of another class with the same title, a RichEditComponent in the first
// splitter child and after the real one, a second SplitterBar, a splitter in the second child.
ChatWindows BuildChatWindows(ScriptedWindowSystem& w, const QString& seller, Tree tree) {
    ChatWindows found;
    w.Add(0, "StandardFrame", Gbk(QStringLiteral("别的卖家 - 客服工作台")));
    w.Add(0, "OtherFrame", Gbk(seller + QStringLiteral(" - 客服工作台")));
    if (tree == Tree::NoWindow)
        return found;
    found.chat = w.Add(0, "StandardFrame", Gbk(seller + QStringLiteral(" - 客服工作台")));
    w.Add(found.chat, "Pane");
    const WindowHandle second = w.Add(found.chat, "Pane");
    const WindowHandle wrongSplitter = w.Add(second, "SplitterBar");
    w.Add(wrongSplitter, "Pane");
    w.Add(w.Add(wrongSplitter, "Pane"), "RichEditComponent");
    if (tree == Tree::TwoChildren)
        return found;
    const WindowHandle third = w.Add(found.chat, "Pane");
    w.Add(found.chat, "Pane");
    w.Add(third, "Toolbar");
    if (tree != Tree::NoSplitter) {
        const WindowHandle splitter = w.Add(third, "SplitterBar");
        w.Add(w.Add(splitter, "Pane"), "RichEditComponent");
        if (tree != Tree::OneSplitterChild) {
            const WindowHandle box = w.Add(splitter, "Pane");
            w.Add(box, "Button");
            if (tree != Tree::NoInputBox) {
                found.input = w.Add(box, "RichEditComponent");
                w.Add(box, "RichEditComponent");
            }
            w.Add(splitter, "Pane");
        }
        const WindowHandle otherSplitter = w.Add(third, "SplitterBar");
        w.Add(otherSplitter, "Pane");
        w.Add(w.Add(otherSplitter, "Pane"), "RichEditComponent");
    }
    return found;
}

QList<int> StepWaits(int openDelay) {
    QList<int> waits{openDelay, 500};
    for (int i = 0; i < 11; ++i)
        waits.append(100);
    return waits;
}

struct Fixture {
    test::MapControls controls;
    test::RecordingDialogs dialogs;
    test::VirtualClock clock;
    ScriptedWindowSystem windows;
    ChannelsModule channels{controls, dialogs, clock, windows};

    Fixture() { controls.SetText(QStringLiteral("编辑框_千牛延时"), QStringLiteral("3000")); }
};

}  // namespace

class ChatSenderTest : public QObject {
    Q_OBJECT
  private slots:
    void sendsAlongTheWindowPath_data();
    void sendsAlongTheWindowPath();
    void lateWindowIsStillClosed();
    void openDelaySetting_data();
    void openDelaySetting();
    void commandProgram_data();
    void commandProgram();
    void textGoesWhole_data();
    void textGoesWhole();
    void listChildWindows();
    void testButtonReports_data();
    void testButtonReports();
};

void ChatSenderTest::sendsAlongTheWindowPath_data() {
    QTest::addColumn<int>("tree");
    QTest::addColumn<int>("outcome");
    QTest::newRow("found") << int(Tree::Whole) << int(ChatOutcome::Typed);
    QTest::newRow("no chat window") << int(Tree::NoWindow) << int(ChatOutcome::WindowNotFound);
    QTest::newRow("only two children")
        << int(Tree::TwoChildren) << int(ChatOutcome::InputBoxNotFound);
    QTest::newRow("third child without splitter")
        << int(Tree::NoSplitter) << int(ChatOutcome::InputBoxNotFound);
    QTest::newRow("splitter with one child")
        << int(Tree::OneSplitterChild) << int(ChatOutcome::InputBoxNotFound);
    QTest::newRow("second child without input box")
        << int(Tree::NoInputBox) << int(ChatOutcome::InputBoxNotFound);
}

void ChatSenderTest::sendsAlongTheWindowPath() {
    QFETCH(int, tree);
    QFETCH(int, outcome);
    Fixture f;
    const QString seller = QStringLiteral("青鸾小店");
    const ChatWindows found = BuildChatWindows(f.windows, seller, Tree(tree));
    const QString text = QStringLiteral("您好，卡密已发到邮箱");

    const ChatOutcome got = f.channels.SendChatMessage(seller, QStringLiteral("买家一号"), text,
                                                       QStringLiteral("C:\\Qianniu\\WWcmd.exe"));

    QCOMPARE(int(got), outcome);
    std::vector<ScriptedWindowSystem::Message> expected;
    if (found.input) {
        expected.push_back({found.input, kWmSetText, 0, 0, Gbk(text), {}});
        expected.push_back({found.input, kWmKeyDown, kVkReturn, 0, {}, {}});
        expected.push_back({found.input, kWmKeyUp, kVkReturn, 0, {}, {}});
    }
    if (found.chat)
        expected.push_back({found.chat, kWmClose, 0, 0, {}, {}});
    QCOMPARE(f.windows.messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(f.windows.messages[i].window, expected[i].window);
        QCOMPARE(f.windows.messages[i].message, expected[i].message);
        QCOMPARE(f.windows.messages[i].wParam, expected[i].wParam);
        QCOMPARE(f.windows.messages[i].lParam, expected[i].lParam);
        QCOMPARE(f.windows.messages[i].text, expected[i].text);
    }
    // Whatever was found, the send takes its full time.
    QCOMPARE(f.clock.delays, StepWaits(3000));
}

void ChatSenderTest::lateWindowIsStillClosed() {
    Fixture f;
    const QString seller = QStringLiteral("青鸾小店");
    ChatWindows late;
    // The chat window opens during the wait after the first look-up failed.
    f.clock.onDelay = [&](int ms) {
        if (ms == 500 && !late.chat)
            late = BuildChatWindows(f.windows, seller, Tree::Whole);
    };

    const ChatOutcome got = f.channels.SendChatMessage(
        seller, QStringLiteral("买家"), QStringLiteral("你好"), QStringLiteral("C:\\WWcmd.exe"));

    QCOMPARE(got, ChatOutcome::WindowNotFound);
    QVERIFY(late.chat);
    QCOMPARE(f.windows.messages.size(), std::size_t(1));
    QCOMPARE(f.windows.messages[0].window, late.chat);
    QCOMPARE(f.windows.messages[0].message, unsigned(kWmClose));
    QVERIFY(!f.windows.Exists(late.chat));
}

void ChatSenderTest::openDelaySetting_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("waited");
    QTest::newRow("plain") << "3000" << 3000;
    QTest::newRow("space inside") << "3 000" << 3000;
    QTest::newRow("ideographic space inside") << QStringLiteral("1\u3000500") << 1500;
    QTest::newRow("full-width digits") << QStringLiteral("２０００") << 2000;
    QTest::newRow("letters only") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("negative") << "-5" << 0;
}

void ChatSenderTest::openDelaySetting() {
    QFETCH(QString, setting);
    QFETCH(int, waited);
    Fixture f;
    f.controls.SetText(QStringLiteral("编辑框_千牛延时"), setting);
    BuildChatWindows(f.windows, QStringLiteral("店"), Tree::Whole);
    f.channels.SendChatMessage(QStringLiteral("店"), QStringLiteral("买家"), QStringLiteral("x"),
                               QStringLiteral("WWcmd.exe"));
    QCOMPARE(f.clock.delays, StepWaits(waited));
}

void ChatSenderTest::commandProgram_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("runsForChecks");
    QTest::addColumn<int>("pollWaits");  // 50-ms waits for the program's end
    QTest::addColumn<int>("outcome");
    const QString path = QStringLiteral("D:\\千牛\\AliWorkbench\\WWcmd.exe");
    QTest::newRow("ends at once") << path << true << 0 << 0 << int(ChatOutcome::Typed);
    QTest::newRow("runs a while") << path << true << 7 << 7 << int(ChatOutcome::Typed);
    QTest::newRow("ends at the last check before the bound")
        << path << true << kChatCommandBoundMs / 50 << kChatCommandBoundMs / 50
        << int(ChatOutcome::Typed);
    // The chat window may still show the conversation with the previous buyer: whatever is
    // open, nothing is typed or closed unless the program started and ended in time.
    QTest::newRow("never ends") << path << true << -1 << kChatCommandBoundMs / 50
                                << int(ChatOutcome::CommandNotEnded);
    QTest::newRow("cannot start") << path << false << 0 << 0 << int(ChatOutcome::CommandNotStarted);
    // Without a path the command line begins with the link, which a desktop cannot start.
    QTest::newRow("no path yet") << QString() << false << 0 << 0
                                 << int(ChatOutcome::CommandNotStarted);
}

void ChatSenderTest::commandProgram() {
    QFETCH(QString, path);
    QFETCH(bool, starts);
    QFETCH(int, runsForChecks);
    QFETCH(int, pollWaits);
    QFETCH(int, outcome);
    Fixture f;
    f.windows.commandStarts = starts;
    f.windows.commandRunsForChecks = runsForChecks;
    const QString seller = QStringLiteral("青鸾小店");
    // The seller's chat window is open in every case, as it is while the seller works.
    const ChatWindows found = BuildChatWindows(f.windows, seller, Tree::Whole);

    const ChatOutcome got =
        f.channels.SendChatMessage(seller, QStringLiteral("买家一号"), QStringLiteral("x"), path);

    QCOMPARE(int(got), outcome);
    QCOMPARE(f.windows.commands.size(), std::size_t(1));
    QCOMPARE(f.windows.commands[0], Gbk(path + QStringLiteral(" aliim:sendmsg?uid=cntaobao"
                                                              "青鸾小店&touid=cntaobao买家一号")));
    QCOMPARE(f.windows.released, starts ? 1 : 0);
    QList<int> expected;
    for (int i = 0; i < pollWaits; ++i)
        expected.append(50);
    if (got == ChatOutcome::Typed) {
        expected += StepWaits(3000);
        QCOMPARE(f.windows.messages.size(), std::size_t(4));
        QCOMPARE(f.windows.messages.front().window, found.input);
    } else {
        QCOMPARE(f.windows.messages.size(), std::size_t(0));
        QVERIFY(f.windows.Exists(found.chat));
    }
    QCOMPARE(f.clock.delays, expected);
}

void ChatSenderTest::textGoesWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wide");
    QTest::newRow("lines with CR LF")
        << QStringLiteral("\r\n\r\n亲，您的卡密：ABCD-1234\r\n请查收邮件\r\n\r\n谢谢惠顾！")
        << false;
    QTest::newRow("GBK beyond GB2312") << QStringLiteral("髮型 镕 €") << false;
    QTest::newRow("emoji that GBK cannot hold") << QStringLiteral("谢谢😀\r\n再见") << true;
}

void ChatSenderTest::textGoesWhole() {
    QFETCH(QString, text);
    QFETCH(bool, wide);
    Fixture f;
    const ChatWindows found = BuildChatWindows(f.windows, QStringLiteral("店"), Tree::Whole);
    f.channels.SendChatMessage(QStringLiteral("店"), QStringLiteral("买家"), text,
                               QStringLiteral("WWcmd.exe"));
    QVERIFY(!f.windows.messages.empty());
    const auto& set = f.windows.messages.front();
    QCOMPARE(set.window, found.input);
    QCOMPARE(set.message, unsigned(kWmSetText));
    if (wide) {
        QVERIFY(set.text.empty());
        QCOMPARE(QString::fromStdU16String(set.wide), text);
    } else {
        QVERIFY(set.wide.empty());
        QCOMPARE(DecodeGbk(QByteArray::fromStdString(set.text)), text);
    }
    // One Enter after the one WM_SETTEXT.
    QCOMPARE(f.windows.messages.size(), std::size_t(4));
    QCOMPARE(f.windows.messages[1].message, unsigned(kWmKeyDown));
    QCOMPARE(f.windows.messages[2].message, unsigned(kWmKeyUp));
}

void ChatSenderTest::listChildWindows() {
    ScriptedWindowSystem w;
    const WindowHandle parent = w.Add(0, "StandardFrame", "x");
    const WindowHandle a = w.Add(parent, "Pane");
    const WindowHandle b = w.Add(parent, "SplitterBar");
    w.Add(b, "SplitterBar");  // a grandchild is not a direct child
    const WindowHandle c = w.Add(parent, "SplitterBar");
    const WindowHandle d = w.Add(parent, "Pane");

    QCOMPARE(ListChildWindows(w, parent, nullptr), (std::vector<WindowHandle>{a, b, c, d}));
    QCOMPARE(ListChildWindows(w, parent, "SplitterBar"), (std::vector<WindowHandle>{b, c}));
    QCOMPARE(ListChildWindows(w, parent, "Nothing"), std::vector<WindowHandle>{});
    // No parent means no children, never the desktop's top-level windows.
    QCOMPARE(ListChildWindows(w, 0, nullptr), std::vector<WindowHandle>{});
}

void ChatSenderTest::testButtonReports_data() {
    QTest::addColumn<bool>("installed");  // a WWcmd.exe for the finder to find
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("runsForChecks");
    QTest::addColumn<bool>("windowOpen");
    QTest::addColumn<QString>("message");  // %1: the path found
    QTest::newRow("typed") << true << true << 0 << true
                           << QStringLiteral("已把消息填入千牛聊天窗口并按下回车。");
    QTest::newRow("no WWcmd.exe found yet")
        << false << false << 0 << true
        << QStringLiteral("还没有找到千牛的WWcmd.exe，消息没有发出。");
    QTest::newRow("WWcmd.exe cannot start")
        << true << false << 0 << true << QStringLiteral("无法运行千牛程序 %1，消息没有发出。");
    QTest::newRow("WWcmd.exe does not end")
        << true << true << -1 << true
        << QStringLiteral(
               "千牛程序 %1 在30秒内没有结束，无法确定聊天窗口已切到这位买家，"
               "为免发给别人，消息没有发出。");
    QTest::newRow("no chat window")
        << true << true << 0 << false
        << QStringLiteral(
               "没有找到千牛聊天窗口“青鸾小店 - 客服工作台”，消息没有发出。"
               "请确认千牛已登录卖家旺旺。");
}

void ChatSenderTest::testButtonReports() {
    QFETCH(bool, installed);
    QFETCH(bool, starts);
    QFETCH(int, runsForChecks);
    QFETCH(bool, windowOpen);
    QFETCH(QString, message);
    Fixture f;
    f.windows.commandStarts = starts;
    f.windows.commandRunsForChecks = runsForChecks;
    // The button sends through the path the finder found.
    QTemporaryDir drive;
    QString path;
    if (installed) {
        QVERIFY(QDir().mkpath(drive.filePath(QStringLiteral("AliWorkbench"))));
        QFile command(drive.filePath(QStringLiteral("AliWorkbench/WWcmd.exe")));
        QVERIFY(command.open(QIODevice::WriteOnly));
        command.close();
        f.controls.SetText(QStringLiteral("编辑框_wwcmd"), QStringLiteral("AliWorkbench"));
        QSignalSpy finished(&f.channels.Finder(), &QianniuFinder::Finished);
        f.channels.Finder().Start({drive.path()}, {});
        QVERIFY(finished.wait(20000));
        path = f.channels.WwcmdPath();
        QCOMPARE(path, QDir::toNativeSeparators(command.fileName()));
    }
    f.controls.SetText(QStringLiteral("编辑框_卖家旺旺"), QStringLiteral(" 青鸾 小店 "));
    f.controls.SetText(QStringLiteral("编辑框_接受"), QStringLiteral("买家\u3000旺旺"));
    const QString text = QStringLiteral("第一行\r\n第二行\r\n第三行");
    f.controls.SetText(QStringLiteral("编辑框_旺旺内容"), text);
    const ChatWindows found =
        windowOpen ? BuildChatWindows(f.windows, QStringLiteral("青鸾小店"), Tree::Whole)
                   : ChatWindows{};

    const ControlActions actions = f.channels.Actions();
    const auto button = std::find_if(actions.begin(), actions.end(), [](const ControlAction& a) {
        return a.control == QStringLiteral("按钮_试发千牛");
    });
    QVERIFY(button != actions.end());
    QCOMPARE(button->event, ControlAction::Event::Clicked);
    button->run();

    QCOMPARE(f.dialogs.messages,
             QStringList{message.contains(QStringLiteral("%1")) ? message.arg(path) : message});
    QCOMPARE(f.windows.commands.size(), std::size_t(1));
    QCOMPARE(f.windows.commands[0],
             Gbk(path + QStringLiteral(" aliim:sendmsg?uid=cntaobao青鸾小店&touid=cntaobao"
                                       "买家旺旺")));
    if (message.startsWith(QStringLiteral("已把消息"))) {
        QCOMPARE(f.windows.messages.front().window, found.input);
        QCOMPARE(f.windows.messages.front().text, Gbk(text));  // no signature added
    } else {
        QCOMPARE(f.windows.messages.size(), std::size_t(0));
    }
}

QTEST_GUILESS_MAIN(ChatSenderTest)
#include "ChatSenderTest.moc"
