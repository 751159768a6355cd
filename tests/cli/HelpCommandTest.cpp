#include <QtTest>

#include "support/CliRunner.h"

using namespace fahuo::test;

// fahuo-cli speaks the seller's language, as the window does.
class HelpCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void helpListsEveryCommand_data();
    void helpListsEveryCommand();
    void version();
    void faultsInOneLine_data();
    void faultsInOneLine();
};

void HelpCommandTest::helpListsEveryCommand_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("help") << QStringList{"help"} << 0;
    QTest::newRow("--help") << QStringList{"--help"} << 0;
    QTest::newRow("nothing at all") << QStringList{} << 2;
}

void HelpCommandTest::helpListsEveryCommand() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const CliResult r = RunCli(args);
    QCOMPARE(r.exitCode, exitCode);
    const QString help = QString::fromUtf8(r.out);
    QVERIFY2(help.startsWith(QStringLiteral("用法：fahuo-cli 命令 [选项]")), r.out);
    for (const char* command :
         {"demo-shop", "grant", "init-store", "journal", "parse-onsale", "parse-orders", "pass"})
        QVERIFY2(help.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))), command);
    QVERIFY(help.contains(QStringLiteral("扫描订单并发货")));
    QVERIFY(help.contains(QStringLiteral("fahuo-cli --version")));
}

void HelpCommandTest::version() {
    const CliResult r = RunCli({"--version"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("^青鸾自动发货软件 \\(fahuo-cli\\) \\d+\\.\\d+\\n$"))
                 .match(QString::fromUtf8(r.out))
                 .hasMatch(),
             r.out);
    QVERIFY(r.err.isEmpty());
}

void HelpCommandTest::faultsInOneLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown command")
        << QStringList{"deliver"}
        << QStringLiteral("fahuo-cli: 不认识的命令 deliver（fahuo-cli help 列出全部命令）");
    QTest::newRow("unknown option")
        << QStringList{"init-store", "--force", "yes"}
        << QStringLiteral("fahuo-cli: 不认识的选项 --force（fahuo-cli help 列出全部命令）");
    QTest::newRow("option without its value")
        << QStringList{"journal", "--order"}
        << QStringLiteral("fahuo-cli: 选项 --order 后面要跟一个值");
}

void HelpCommandTest::faultsInOneLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const CliResult r = RunCli(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(QString::fromUtf8(r.err), says + QLatin1Char('\n'));
}

QTEST_GUILESS_MAIN(HelpCommandTest)
#include "HelpCommandTest.moc"
