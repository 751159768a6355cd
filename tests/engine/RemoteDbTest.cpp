#include <QTcpServer>
#include <QtTest>

#include "EngineFakes.h"
#include "MariaDb.h"
#include "engine/Deliveries.h"
#include "engine/DeliveryMethod.h"
#include "store/RemoteDb.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/TestPaths.h"
#include "support/VirtualClock.h"
#include "text/Gbk.h"

using namespace fahuo;
using namespace fahuo::test;

namespace {

// A port on which nothing listens: connects are refused at once.
QString DeadPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QString::number(probe.serverPort());
}

QList<int> RetryWaits() {
    QList<int> waits(31, 1000);
    waits.append(3000);
    return waits;
}

// The two rows the web-site deliveries write, shaped as they send them.
const QString kAccountInsert = QStringLiteral(
    "INSERT INTO %1.`yonghu` (`id`, `bianhao`, `wangwang`, `canpin`, `danjia`, `baotian`, "
    "`baoyue`, `shuliang`, `zongjia`, `tiansu`, `from`, `to`, `biaoji`, `daili`) VALUES (NULL, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kOrderInsert = QStringLiteral(
    "INSERT INTO %1.`proxy_proxy_order` (`aid`, `orderid`, `buynum`, `givenum`, `getnum`, "
    "`type`, `starttime`, `endtime`, `incto`, `inctime`, `num`, `total_fee`, `price`, "
    "`buyer_nick`, `num_iid`, `status`, `storetype`) VALUES (NULL, ?, ?, ?, '0', ?, ?, ?, NULL, "
    "'0', '1', '1', '1', ?, '20357168924  ', 'TRADE_FINISHED', ?)");

const QString kTitle = QStringLiteral("软件会员 包月");
const QString kNick = QStringLiteral("小王");
const QString kSeller = QStringLiteral("小店 掌柜");

// What a column of the character set holds for a text: gbk its GBK form, every other the UTF-8
// bytes (latin1 included: a latin1 site written in UTF-8 reads them back as the text).
QByteArray Stored(const QString& charset, const QString& text) {
    return charset == QLatin1String("gbk") ? EncodeGbk(text) : text.toUtf8();
}

// The stored bytes of the Chinese texts a site reads back: title, nick and seller of the account
// row, then nick, kind and store type of the order row.
QList<QByteArray> ChineseTexts(const MariaDb& db) {
    QList<QByteArray> bytes;
    for (const char* column : {"canpin", "wangwang", "daili"})
        bytes += db.Bytes(QStringLiteral("yonghu"), QString::fromLatin1(column));
    for (const char* column : {"buyer_nick", "type", "storetype"})
        bytes += db.Bytes(QStringLiteral("proxy_proxy_order"), QString::fromLatin1(column));
    return bytes;
}

QList<QByteArray> ExpectedTexts(const QString& charset, const QString& kind) {
    return {Stored(charset, kTitle),  Stored(charset, kNick),
            Stored(charset, kSeller), Stored(charset, kNick),
            Stored(charset, kind),    Stored(charset, QStringLiteral("国内  "))};
}

const QString kConnection = QStringLiteral("fahuo-remote");

// A delivery's connection to a fresh database of the test server (tables in the given character
// set); connect it with FAHUO_CONNECT.
struct Connected {
    explicit Connected(const QString& charset = QStringLiteral("utf8mb4")) : db(charset) {}

    // A statement on the connection itself, for its session settings (sql_mode, lc_messages).
    bool Session(const QString& statement) {
        QSqlQuery q(QSqlDatabase::database(kConnection, false));
        return q.exec(statement);
    }
    QString Database() const { return QuoteIdentifier(db.Name()); }

    MariaDb db;
    MapControls c;
    VirtualClock clock;
    RemoteDb remote{c, clock, kConnection};
};

}  // namespace

#define FAHUO_CONNECT(x)           \
    FAHUO_REQUIRE_MARIADB((x).db); \
    (x).db.Configure((x).c);       \
    QVERIFY((x).remote.OpenRemoteDb())

class RemoteDbTest : public QObject {
    Q_OBJECT
  private slots:
    void settings_data();
    void settings();
    void quoteIdentifier_data();
    void quoteIdentifier();
    void toUtf8();
    void testButton_data();
    void testButton();
    void openAtOnceWaitsNothing();
    void openRetriesOnceAfterThirtySeconds();
    void serverBackDuringTheWaitIsFoundByTheSecondAttempt();
    void executeBindsValuesExactly();
    void rejectedStatementIsFalse();
    void readInsertTarget_data();
    void readInsertTarget();
    void rowsKeepTheirCharactersInEveryCharacterSet_data();
    void rowsKeepTheirCharactersInEveryCharacterSet();
    void deliveriesWriteEveryCharacterSet_data();
    void deliveriesWriteEveryCharacterSet();
    void characterAColumnCannotHoldIsReported();
    void serverMessagesReadAsWritten_data();
    void serverMessagesReadAsWritten();
    void testButtonLeavesTheDeliveryConnectionAlone();
};

void RemoteDbTest::settings_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "3306" << 3306;
    QTest::newRow("leading blank") << " 3307" << 3307;
    QTest::newRow("empty means default") << "" << 0;
    QTest::newRow("letters mean default") << "abc" << 0;
    QTest::newRow("out of range means default") << "70000" << 0;
}

void RemoteDbTest::settings() {
    QFETCH(QString, port);
    QFETCH(int, expected);
    MapControls c;
    c.SetText(QStringLiteral("编辑框_数据库端口1"), port);
    c.SetText(QStringLiteral("组合框ip"), QStringLiteral(" db.example.com"));
    const RemoteSettings s = RemoteSettings::Read(c);
    QCOMPARE(s.port, expected);
    QCOMPARE(s.host, QStringLiteral(" db.example.com"));  // passed as it stands
}

void RemoteDbTest::quoteIdentifier_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "daili"
                           << "`daili`";
    QTest::newRow("back quote doubled") << "a`b"
                                        << "`a``b`";
    QTest::newRow("statement inside stays a name") << "t` (x) VALUES (1); DROP TABLE t; --"
                                                   << "`t`` (x) VALUES (1); DROP TABLE t; --`";
    QTest::newRow("Chinese") << "用户"
                             << "`用户`";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("NUL") << QString(QChar(0)) << "";
}

void RemoteDbTest::quoteIdentifier() {
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(QuoteIdentifier(name), quoted);
}

void RemoteDbTest::toUtf8() {
    QCOMPARE(ToUtf8(EncodeGbk(QStringLiteral("国内"))), QByteArray("\xE5\x9B\xBD\xE5\x86\x85"));
    QCOMPARE(ToUtf8(QByteArray()), QByteArray());
    QCOMPARE(ToUtf8("abc"), QByteArray("abc"));
}

void RemoteDbTest::testButton_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // Without the server the rows are made all the same: the test then fails or skips by itself.
    const QString ok = QStringLiteral("测试连接数据库成功"), bad = QStringLiteral("测试连接失败");
    QTest::newRow("right settings")
        << MariaDb::Host() << MariaDb::Port() << MariaDb::Password() << ok;
    QTest::newRow("wrong password") << MariaDb::Host() << MariaDb::Port() << "nope" << bad;
    QTest::newRow("nothing listening")
        << MariaDb::Host() << DeadPort() << MariaDb::Password() << bad;
    // The local machine, through the client's default socket (pointed at the test server);
    // a Windows client has no Unix socket to point.
    if (!OnWindows())
        QTest::newRow("empty host and port") << ""
                                             << "" << MariaDb::Password() << ok;
}

void RemoteDbTest::testButton() {
    if (!MariaDb::Available())
        FAHUO_PEER_MISSING("FAHUO_MYSQL_* not set: run under ./test or scripts/services start");
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(QString, message);
    qputenv("MYSQL_UNIX_PORT", MariaDb::Socket().toLocal8Bit());
    MapControls c;
    c.SetText(QStringLiteral("组合框ip"), host);
    c.SetText(QStringLiteral("编辑框_数据库端口1"), port);
    c.SetText(QStringLiteral("编辑框_数据库用户名1"), MariaDb::User());
    c.SetText(QStringLiteral("编辑框_数据库密码1"), password);
    VirtualClock clock;
    RecordingDialogs dialogs;
    TestRemoteConnection(c, clock, dialogs);
    QCOMPARE(dialogs.messages, QStringList{message});
    QVERIFY(clock.delays.isEmpty());  // one attempt, no retry
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("fahuo-remote-test")));
}

void RemoteDbTest::openAtOnceWaitsNothing() {
    MariaDb db;
    FAHUO_REQUIRE_MARIADB(db);
    MapControls c;
    db.Configure(c);
    VirtualClock clock;
    RemoteDb remote(c, clock, QStringLiteral("fahuo-remote"));
    QVERIFY(remote.OpenRemoteDb());
    QVERIFY(clock.delays.isEmpty());
    remote.CloseRemoteDb();
    QVERIFY(!remote.IsOpen());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("fahuo-remote")));
    remote.CloseRemoteDb();  // closing twice is harmless
}

void RemoteDbTest::openRetriesOnceAfterThirtySeconds() {
    MapControls c;
    c.SetText(QStringLiteral("组合框ip"), QStringLiteral("127.0.0.1"));
    c.SetText(QStringLiteral("编辑框_数据库端口1"), DeadPort());
    VirtualClock clock;
    RemoteDb remote(c, clock, QStringLiteral("fahuo-remote"));
    QVERIFY(!remote.OpenRemoteDb());
    QCOMPARE(clock.delays, RetryWaits());
    QVERIFY(!remote.ExecuteSql(QStringLiteral("SELECT 1"), {}));
}

void RemoteDbTest::serverBackDuringTheWaitIsFoundByTheSecondAttempt() {
    MariaDb db;
    FAHUO_REQUIRE_MARIADB(db);
    MapControls c;
    db.Configure(c);
    c.SetText(QStringLiteral("编辑框_数据库端口1"), DeadPort());
    VirtualClock clock;
    // The seller corrects the port while the delivery waits; the settings are read afresh.
    clock.onDelay = [&](int) {
        if (clock.Elapsed() == 10000)
            c.SetText(QStringLiteral("编辑框_数据库端口1"), MariaDb::Port());
    };
    RemoteDb remote(c, clock, QStringLiteral("fahuo-remote"));
    QVERIFY(remote.OpenRemoteDb());
    QCOMPARE(clock.delays, RetryWaits());
}

void RemoteDbTest::executeBindsValuesExactly() {
    Connected x;
    FAHUO_CONNECT(x);
    MariaDb& db = x.db;
    RemoteDb& remote = x.remote;
    const QString awkward = QStringLiteral("o'b\\c\"; DROP TABLE yonghu; -- 会员😀");
    QVERIFY2(remote.ExecuteSql("INSERT INTO " + QuoteIdentifier(db.Name()) +
                                   ".yonghu (id, wangwang, biaoji) VALUES (NULL, ?, ?)",
                               {awkward, QString()}),
             qPrintable(remote.LastError()));
    const QList<QStringList> rows = db.Rows(QStringLiteral("yonghu"));
    QCOMPARE(rows.size(), 1);
    // Columns after the id: bianhao, wangwang, ..., biaoji is the twelfth.
    QCOMPARE(rows[0][1], awkward);
    QCOMPARE(rows[0][11], QString());  // an empty text, not NULL
    QCOMPARE(rows[0][0], QStringLiteral("<null>"));
}

void RemoteDbTest::rejectedStatementIsFalse() {
    Connected x;
    FAHUO_CONNECT(x);
    QVERIFY(!x.remote.ExecuteSql(QStringLiteral("INSERT INTO missing_table (a) VALUES (?)"), {1}));
    QVERIFY(!x.remote.LastError().isEmpty());
}

void RemoteDbTest::readInsertTarget_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("account row") << kAccountInsert.arg("`daili`") << true << "daili"
                                 << "yonghu"
                                 << QStringList{"bianhao", "wangwang", "canpin",   "danjia",
                                                "baotian", "baoyue",   "shuliang", "zongjia",
                                                "tiansu",  "from",     "to",       "biaoji",
                                                "daili"};
    QTest::newRow("order row, constants between the values")
        << kOrderInsert.arg("`shop`") << true << "shop"
        << "proxy_proxy_order" << QStringList{"orderid",   "buynum",  "givenum",    "type",
                                              "starttime", "endtime", "buyer_nick", "storetype"};
    QTest::newRow("plain names, no database, lower case")
        << "insert into t (a, b) values (?, ?);" << true << ""
        << "t" << QStringList{"a", "b"};
    QTest::newRow("back quotes doubled, Chinese names")
        << "INSERT INTO `库``1`.`用户` (`名`) VALUES (?)" << true << "库`1"
        << "用户" << QStringList{"名"};
    QTest::newRow("quoted texts hide their commas, parentheses and marks")
        << "INSERT INTO t (a, b, c) VALUES ('x, (?)', \"it''s \\' ?\", ?)" << true << ""
        << "t" << QStringList{"c"};
    QTest::newRow("a mark inside an expression fills no named column")
        << "INSERT INTO t (a, b) VALUES (CONCAT(?, 'x'), ?)" << true << ""
        << "t" << QStringList{"", "b"};
    QTest::newRow("several rows") << "INSERT INTO t (a, b) VALUES (?, 1), (2, ?)" << true << ""
                                  << "t" << QStringList{"a", "b"};
    QTest::newRow("fewer values than columns") << "INSERT INTO t (a, b) VALUES (?)" << false << ""
                                               << "" << QStringList{};
    QTest::newRow("no column list") << "INSERT INTO t VALUES (?, ?)" << false << ""
                                    << "" << QStringList{};
    QTest::newRow("another statement") << "UPDATE t SET a = ?" << false << ""
                                       << "" << QStringList{};
    QTest::newRow("unclosed quote") << "INSERT INTO t (a) VALUES ('?)" << false << ""
                                    << "" << QStringList{};
    QTest::newRow("something after the row") << "INSERT INTO t (a) VALUES (?) x" << false << ""
                                             << "" << QStringList{};
}

void RemoteDbTest::readInsertTarget() {
    QFETCH(QString, statement);
    QFETCH(bool, read);
    QFETCH(QString, database);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    const std::optional<InsertTarget> target = ReadInsertTarget(statement);
    QCOMPARE(target.has_value(), read);
    if (!target)
        return;
    QCOMPARE(target->database, database);
    QCOMPARE(target->table, table);
    QCOMPARE(target->placeholderColumns, columns);
}

void RemoteDbTest::rowsKeepTheirCharactersInEveryCharacterSet_data() {
    QTest::addColumn<QString>("charset");
    QTest::addColumn<bool>("strict");
    for (const char* charset : {"utf8mb4", "utf8mb3", "gbk", "latin1"}) {
        QTest::addRow("%s, strict", charset) << QString::fromLatin1(charset) << true;
        QTest::addRow("%s, not strict", charset) << QString::fromLatin1(charset) << false;
    }
}

// A strict server refused every Chinese row of a latin1 table, a lenient one stored "?".
void RemoteDbTest::rowsKeepTheirCharactersInEveryCharacterSet() {
    QFETCH(QString, charset);
    QFETCH(bool, strict);
    Connected x(charset);
    FAHUO_CONNECT(x);
    QVERIFY(x.Session(strict ? QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'")
                             : QStringLiteral("SET SESSION sql_mode = ''")));
    RemoteDb& remote = x.remote;
    QVERIFY2(remote.ExecuteSql(kAccountInsert.arg(x.Database()),
                               {"123456", kNick, kTitle, "10", "100", "", "1", "100", "35",
                                "2014-11-14 04:34:42", "2014-12-19 16:34:42", "", kSeller}),
             qPrintable(remote.LastError()));
    QCOMPARE(remote.LastWarnings(), QString());
    QVERIFY2(remote.ExecuteSql(kOrderInsert.arg(x.Database()),
                               {"123456", "0", "5", QStringLiteral("计时"), "2014-11-14 04:34:42",
                                "2014-12-19 16:34:42", kNick, QStringLiteral("国内  ")}),
             qPrintable(remote.LastError()));
    QCOMPARE(remote.LastWarnings(), QString());

    QCOMPARE(ChineseTexts(x.db), ExpectedTexts(charset, QStringLiteral("计时")));
    const QString account = QStringLiteral("yonghu");
    QCOMPARE(x.db.Bytes(account, "biaoji"), QList<QByteArray>{QByteArray("")});
    QCOMPARE(x.db.Rows(account).value(0).value(9), QStringLiteral("2014-11-14 04:34:42"));
    QCOMPARE(x.db.Bytes("proxy_proxy_order", "status"),
             QList<QByteArray>{QByteArray("TRADE_FINISHED")});
}

void RemoteDbTest::deliveriesWriteEveryCharacterSet_data() {
    QTest::addColumn<QString>("charset");
    for (const char* charset : {"utf8mb4", "utf8mb3", "gbk", "latin1"})
        QTest::newRow(charset) << QString::fromLatin1(charset);
}

// The same through the two web-site deliveries, on a server in its default (strict) mode.
void RemoteDbTest::deliveriesWriteEveryCharacterSet() {
    QFETCH(QString, charset);
    MariaDb db(charset);
    FAHUO_REQUIRE_MARIADB(db);
    FakePeers fakes;
    MapControls& c = fakes.controls;
    SetDefaultSettings(c);
    db.Configure(c);
    c.SetTicked(QStringLiteral("选择框_网验开关"), true);
    c.SetTicked(QStringLiteral("选择框_发千牛消息开关"), false);
    Deliveries deliveries(fakes.Peers());
    ProductRecord timed = MakeProduct(kTitle, method::kTimedAccount);
    deliveries.Deliver(MakeOrder(kTitle, "123456", kNick), timed);
    ProductRecord counted = MakeProduct(kTitle, method::kCountedOrder);
    deliveries.Deliver(MakeOrder(kTitle, "123457", kNick), counted);

    QCOMPARE(ChineseTexts(db), ExpectedTexts(charset, QStringLiteral("计数")));
}

// A character the column's set has no room for: refused with the server's reason in strict
// mode, stored as "?" with a warning otherwise. Either way the caller can tell.
void RemoteDbTest::characterAColumnCannotHoldIsReported() {
    Connected x(QStringLiteral("gbk"));
    FAHUO_CONNECT(x);
    RemoteDb& remote = x.remote;
    const QString statement =
        "INSERT INTO " + x.Database() + ".`yonghu` (`bianhao`, `wangwang`) VALUES (?, ?)";
    const QString nick = QStringLiteral("小王😀");
    QVERIFY(x.Session(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'")));
    QVERIFY(!remote.ExecuteSql(statement, {"1", nick}));
    QVERIFY2(remote.LastError().contains("wangwang") && remote.LastError().endsWith("(1366)"),
             qPrintable(remote.LastError()));
    QVERIFY(x.Session(QStringLiteral("SET SESSION sql_mode = ''")));
    QVERIFY(remote.ExecuteSql(statement, {"2", nick}));
    QVERIFY2(remote.LastWarnings().contains("wangwang") && remote.LastWarnings().endsWith("(1366)"),
             qPrintable(remote.LastWarnings()));
    QVERIFY(remote.ExecuteSql(statement, {"3", kNick}));
    QCOMPARE(remote.LastWarnings(), QString());
}

void RemoteDbTest::serverMessagesReadAsWritten_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused when prepared")
        << "INSERT INTO %1.`没有的表` (a) VALUES (?)" << QVariantList{1} << "不存在 (1146)";
    QTest::newRow("refused when run") << "INSERT INTO %1.`yonghu` (`id`) VALUES (?)"
                                      << QVariantList{QStringLiteral("一")} << "不正确 (1366)";
}

// Chinese servers answer in Chinese; the driver read those texts as Latin-1.
void RemoteDbTest::serverMessagesReadAsWritten() {
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(QString, message);
    Connected x;
    FAHUO_CONNECT(x);
    QVERIFY(x.Session(QStringLiteral("SET SESSION lc_messages = 'zh_CN'")));
    QVERIFY(!x.remote.ExecuteSql(statement.arg(x.Database()), values));
    const QString error = x.remote.LastError();
    QVERIFY2(error.contains(message.section(' ', 0, 0)) && error.endsWith(message.section(' ', 1)),
             qPrintable(error));
}

void RemoteDbTest::testButtonLeavesTheDeliveryConnectionAlone() {
    MariaDb db;
    FAHUO_REQUIRE_MARIADB(db);
    MapControls c;
    db.Configure(c);
    VirtualClock clock;
    RecordingDialogs dialogs;
    RemoteDb delivery(c, clock, QStringLiteral("fahuo-remote"));
    QVERIFY(delivery.OpenRemoteDb());
    TestRemoteConnection(c, clock, dialogs);
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("测试连接数据库成功")});
    QVERIFY(delivery.IsOpen());
    QVERIFY(delivery.ExecuteSql(
        "INSERT INTO " + QuoteIdentifier(db.Name()) + ".yonghu (bianhao) VALUES (?)",
        {QStringLiteral("1")}));
    QCOMPARE(db.Rows(QStringLiteral("yonghu")).size(), 1);
}

QTEST_GUILESS_MAIN(RemoteDbTest)
#include "RemoteDbTest.moc"
