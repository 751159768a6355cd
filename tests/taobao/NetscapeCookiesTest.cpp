#include <QtTest>

#include "taobao/NetscapeCookies.h"

using namespace fahuo;

class NetscapeCookiesTest : public QObject {
    Q_OBJECT
  private slots:
    void reads_data();
    void reads();
    void refusesWhatIsNotACookie_data();
    void refusesWhatIsNotACookie();
};

void NetscapeCookiesTest::reads_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("httpOnly");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("session");
    QTest::newRow("curl, HttpOnly session cookie")
        << QByteArray("#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tcookie2\tabc") << "127.0.0.1"
        << QByteArray("cookie2") << QByteArray("abc") << true << false << true;
    QTest::newRow("Python, empty expiry")
        << QByteArray("127.0.0.1\tFALSE\t/\tFALSE\t\t_nk_\tdemo") << "127.0.0.1"
        << QByteArray("_nk_") << QByteArray("demo") << false << false << true;
    QTest::newRow("shared by subdomains, secure, expiring")
        << QByteArray(".taobao.com\tTRUE\t/\tTRUE\t4102444800\t_tb_token_\tx=y") << ".taobao.com"
        << QByteArray("_tb_token_") << QByteArray("x=y") << false << true << false;
    QTest::newRow("subdomains flag without the dot")
        << QByteArray("taobao.com\tTRUE\t/\tFALSE\t0\tt\t1\r") << ".taobao.com" << QByteArray("t")
        << QByteArray("1") << false << false << true;
}

void NetscapeCookiesTest::reads() {
    QFETCH(QByteArray, line);
    QFETCH(QString, domain);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(bool, httpOnly);
    QFETCH(bool, secure);
    QFETCH(bool, session);
    const QByteArray file = "# Netscape HTTP Cookie File\n# a comment\n\n" + line + "\n";
    QString error;
    const std::optional<QList<QNetworkCookie>> cookies = ReadNetscapeCookies(file, &error);
    QVERIFY2(cookies, qPrintable(error));
    QCOMPARE(cookies->size(), 1);
    const QNetworkCookie& c = cookies->first();
    QCOMPARE(c.domain(), domain);
    QCOMPARE(c.name(), name);
    QCOMPARE(c.value(), value);
    QCOMPARE(c.path(), QStringLiteral("/"));
    QCOMPARE(c.isHttpOnly(), httpOnly);
    QCOMPARE(c.isSecure(), secure);
    QCOMPARE(c.isSessionCookie(), session);
}

void NetscapeCookiesTest::refusesWhatIsNotACookie_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("six fields") << QByteArray(
        "ok\tFALSE\t/\tFALSE\t0\tname\tv\nx\tFALSE\t/\t0\tn\tv\n");
    QTest::newRow("expiry not a number") << QByteArray("x\tFALSE\t/\tFALSE\tsoon\tn\tv\n");
    QTest::newRow("no name") << QByteArray("x\tFALSE\t/\tFALSE\t0\t\tv\n");
    QTest::newRow("a set-cookie header") << QByteArray("cookie2=abc; Path=/\n");
}

void NetscapeCookiesTest::refusesWhatIsNotACookie() {
    QFETCH(QByteArray, file);
    QString error;
    QVERIFY(!ReadNetscapeCookies(file, &error));
    QVERIFY2(error.contains("line"), qPrintable(error));
}

QTEST_GUILESS_MAIN(NetscapeCookiesTest)
#include "NetscapeCookiesTest.moc"
