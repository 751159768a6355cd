// The open platform's signature and timestamp, against values worked out apart from the program.
//
// The expected signatures were computed with Python's hashlib and hmac, for example:
//   items = sorted((k.encode(), v.encode()) for k, v in params.items() if k != "sign" and v)
//   text = b"".join(k + v for k, v in items)
//   md5:         hashlib.md5(secret + text + secret).hexdigest().upper()
//   hmac:        hmac.new(secret, text, hashlib.md5).hexdigest().upper()
//   hmac-sha256: hmac.new(secret, text, hashlib.sha256).hexdigest().upper()
// The first md5 case is the worked example of the platform's own documentation.
#include <QtTest>

#include "taobao/TopSignature.h"
#include "taobao/TopTimestamp.h"

using namespace fahuo;

Q_DECLARE_METATYPE(fahuo::TopSignMethod)
Q_DECLARE_METATYPE(fahuo::TopParameters)

namespace {

// System parameters of one call, with a Chinese value, an empty value and a sign already set.
TopParameters CallParameters(const QString& signMethod) {
    return {{"method", "taobao.trades.sold.get"},
            {"app_key", "12345678"},
            {"session", "test"},
            {"timestamp", "2016-01-01 12:00:00"},
            {"v", "2.0"},
            {"format", "json"},
            {"sign_method", signMethod},
            {"fields", "tid,title"},
            {"Zeta", "大写"},
            {"page_no", ""},
            {"sign", "IGNORED"}};
}

}  // namespace

class TopSignatureTest : public QObject {
    Q_OBJECT
  private slots:
    void signsAsThePlatform_data();
    void signsAsThePlatform();
    void signingTextLeavesOutSignAndEmptyValues();
    void namesAreOrderedByTheirUtf8Bytes();
    void signMethodNames();
    void timestampIsChinaTimeWhateverTheZone_data();
    void timestampIsChinaTimeWhateverTheZone();
    void timestampReadsBack_data();
    void timestampReadsBack();
};

void TopSignatureTest::signsAsThePlatform_data() {
    QTest::addColumn<TopParameters>("parameters");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<TopSignMethod>("method");
    QTest::addColumn<QString>("expected");

    QTest::newRow("documented md5 example")
        << TopParameters{{"app_key", "12345678"},
                         {"fields", "num_iid,title,nick,price,num"},
                         {"format", "json"},
                         {"method", "taobao.item.seller.get"},
                         {"num_iid", "11223344"},
                         {"session", "test"},
                         {"sign_method", "md5"},
                         {"timestamp", "2016-01-01 12:00:00"},
                         {"v", "2.0"}}
        << "helloworld" << TopSignMethod::Md5 << "66987CB115214E59E6EC978214934FB8";
    QTest::newRow("md5") << CallParameters("md5") << "helloworld" << TopSignMethod::Md5
                         << "272516C52C8AE42DAFD00816ACAA610A";
    QTest::newRow("hmac") << CallParameters("hmac") << "helloworld" << TopSignMethod::HmacMd5
                          << "19EC05EB985017F76A1F458983543F28";
    QTest::newRow("hmac-sha256")
        << CallParameters("hmac-sha256") << "helloworld" << TopSignMethod::HmacSha256
        << "E5DDE9BF3B0E35D1D10E1C3DE1A7795ECD6C4FB9CCD1F9D4C6C65A69DDF0A33C";
    QTest::newRow("Chinese secret")
        << TopParameters{{"b", "2"}, {"a", "1"}} << "密钥" << TopSignMethod::HmacSha256
        << "996AE676F2235F8D54690B846A2D3AB86422F432D06AA12382C549521BC4CD37";
}

void TopSignatureTest::signsAsThePlatform() {
    QFETCH(TopParameters, parameters);
    QFETCH(QString, secret);
    QFETCH(TopSignMethod, method);
    QFETCH(QString, expected);
    QCOMPARE(TopSign(parameters, secret, method), expected);
}

void TopSignatureTest::signingTextLeavesOutSignAndEmptyValues() {
    QCOMPARE(QString::fromUtf8(TopSigningText(CallParameters("md5"))),
             QStringLiteral("Zeta大写app_key12345678fieldstid,titleformatjsonmethod"
                            "taobao.trades.sold.getsessiontestsign_methodmd5timestamp"
                            "2016-01-01 12:00:00v2.0"));
}

// U+FF21 comes before U+1F600 in UTF-8 bytes but after it in UTF-16 units.
void TopSignatureTest::namesAreOrderedByTheirUtf8Bytes() {
    const TopParameters p{
        {QStringLiteral("\U0001F600"), "2"}, {QStringLiteral("\uFF21"), "1"}, {"a", "3"}};
    QCOMPARE(QString::fromUtf8(TopSigningText(p)), QStringLiteral("a3\uFF211\U0001F6002"));
    QCOMPARE(TopSign(p, "s", TopSignMethod::Md5),
             QStringLiteral("2B18A87E36C72B8718229183F11DFEAE"));
}

void TopSignatureTest::signMethodNames() {
    for (TopSignMethod m : {TopSignMethod::Md5, TopSignMethod::HmacMd5, TopSignMethod::HmacSha256})
        QCOMPARE(SignMethodFromName(SignMethodName(m)), m);
    QCOMPARE(SignMethodName(TopSignMethod::HmacMd5), QStringLiteral("hmac"));
    QVERIFY(!SignMethodFromName("MD5"));
    QVERIFY(!SignMethodFromName("sha256"));
}

void TopSignatureTest::timestampIsChinaTimeWhateverTheZone_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");
    const QDate day(2024, 3, 10);
    QTest::newRow("UTC") << QDateTime(day, QTime(20, 5, 9), Qt::UTC) << "2024-03-11 04:05:09";
    QTest::newRow("China") << QDateTime(day, QTime(4, 5, 9), Qt::OffsetFromUTC, 8 * 3600)
                           << "2024-03-10 04:05:09";
    // New York changes to summer time that very night.
    QTest::newRow("New York, summer time")
        << QDateTime(day, QTime(3, 30, 0), QTimeZone("America/New_York")) << "2024-03-10 15:30:00";
    QTest::newRow("New York, winter time")
        << QDateTime(day, QTime(1, 30, 0), QTimeZone("America/New_York")) << "2024-03-10 14:30:00";
    QTest::newRow("behind by a day")
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::OffsetFromUTC, -10 * 3600)
        << "2024-01-01 17:59:59";
}

void TopSignatureTest::timestampIsChinaTimeWhateverTheZone() {
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    QCOMPARE(TopTimestamp(moment), expected);
}

void TopSignatureTest::timestampReadsBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");  // invalid: not a timestamp
    QTest::newRow("China time") << "2024-03-11 04:05:09"
                                << QDateTime(QDate(2024, 3, 10), QTime(20, 5, 9), Qt::UTC);
    QTest::newRow("T between") << "2024-03-11T04:05:09" << QDateTime();
    QTest::newRow("no seconds") << "2024-03-11 04:05" << QDateTime();
    QTest::newRow("no such day") << "2024-02-30 04:05:09" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TopSignatureTest::timestampReadsBack() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> read = ParseTopTimestamp(text);
    QCOMPARE(read.has_value(), expected.isValid());
    if (read) {
        QCOMPARE(read->toUTC(), expected);
        QCOMPARE(TopTimestamp(*read), text);
    }
}

QTEST_GUILESS_MAIN(TopSignatureTest)
#include "TopSignatureTest.moc"
