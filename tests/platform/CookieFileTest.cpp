#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/CookieFile.h"

using fahuo::CookieFile;

namespace {

QNetworkCookie Cookie(const QByteArray& name, const QByteArray& value,
                      const QString& domain = QStringLiteral(".taobao.com")) {
    QNetworkCookie c(name, value);
    c.setDomain(domain);
    c.setPath(QStringLiteral("/"));
    return c;
}

QStringList Texts(const QList<QNetworkCookie>& cookies) {
    QStringList texts;
    for (const QNetworkCookie& c : cookies)
        texts.append(QString::fromUtf8(c.toRawForm(QNetworkCookie::Full)));
    return texts;
}

}  // namespace

// The browser's cookies as the next start reads them back.
class CookieFileTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void comesBackAsSaved();
    void expiredOnesStayBehind();
    void changesAsTheBrowserReportsThem_data();
    void changesAsTheBrowserReportsThem();
    void missingOrForeignFileGivesNone();
    void savingReplacesTheFile();

  private:
    QString Path() const { return dir_->filePath(QStringLiteral("cookies.txt")); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void CookieFileTest::comesBackAsSaved() {
    const QDateTime now =
        QDateTime::fromString(QStringLiteral("2024-03-01T08:00:00Z"), Qt::ISODate);
    QNetworkCookie session = Cookie("cookie2", "1a2b3c");
    session.setHttpOnly(true);
    QNetworkCookie lasting = Cookie("_nk_", "%E9%9D%92%E9%B8%BE");
    lasting.setExpirationDate(now.addDays(30));
    QNetworkCookie hostOnly = Cookie("_tb_token_", "e3f=x", QStringLiteral("127.0.0.1"));
    hostOnly.setSecure(true);
    CookieFile saved(Path());
    for (const QNetworkCookie& c : {session, lasting, hostOnly})
        saved.Added(c);
    QVERIFY(saved.Save());

    CookieFile next(Path());
    const QList<QNetworkCookie> read = next.Load(now);
    QCOMPARE(Texts(read), Texts({session, lasting, hostOnly}));
    QVERIFY(read.at(0).isHttpOnly());
    QVERIFY(read.at(0).isSessionCookie());
    QVERIFY(read.at(2).isSecure());
    QCOMPARE(read.at(2).value(), QByteArray("e3f=x"));
}

void CookieFileTest::expiredOnesStayBehind() {
    const QDateTime now =
        QDateTime::fromString(QStringLiteral("2024-03-01T08:00:00Z"), Qt::ISODate);
    QNetworkCookie gone = Cookie("old", "1");
    gone.setExpirationDate(now.addSecs(-1));
    QNetworkCookie kept = Cookie("new", "2");
    kept.setExpirationDate(now.addSecs(60));
    CookieFile saved(Path());
    saved.Added(gone);
    saved.Added(kept);
    QVERIFY(saved.Save());
    CookieFile next(Path());
    QCOMPARE(Texts(next.Load(now)), Texts({kept}));
}

void CookieFileTest::changesAsTheBrowserReportsThem_data() {
    QTest::addColumn<QStringList>("events");  // "+name=value" added, "-name=value" removed
    QTest::addColumn<QStringList>("held");    // name=value of what is kept, in order
    QTest::newRow("overwrite, removal first")
        << QStringList{"+a=1", "+b=1", "-a=1", "+a=2"} << QStringList{"b=1", "a=2"};
    QTest::newRow("overwrite, removal last")
        << QStringList{"+a=1", "+b=1", "+a=2", "-a=1"} << QStringList{"a=2", "b=1"};
    QTest::newRow("removed for good") << QStringList{"+a=1", "+b=1", "-b=1"} << QStringList{"a=1"};
    QTest::newRow("removal of a value never held")
        << QStringList{"+a=1", "-a=9", "-c=1"} << QStringList{"a=1"};
}

void CookieFileTest::changesAsTheBrowserReportsThem() {
    QFETCH(QStringList, events);
    QFETCH(QStringList, held);
    CookieFile file(Path());
    for (const QString& e : events) {
        const QStringList pair = e.mid(1).split(QLatin1Char('='));
        const QNetworkCookie c = Cookie(pair.at(0).toUtf8(), pair.at(1).toUtf8());
        if (e.startsWith(QLatin1Char('+')))
            file.Added(c);
        else
            file.Removed(c);
    }
    QVERIFY(file.Save());
    CookieFile next(Path());
    QStringList read;
    for (const QNetworkCookie& c : next.Load())
        read.append(QString::fromUtf8(c.name() + '=' + c.value()));
    QCOMPARE(read, held);
}

void CookieFileTest::missingOrForeignFileGivesNone() {
    CookieFile missing(Path());
    QVERIFY(missing.Load().isEmpty());
    QFile foreign(Path());
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("\x89PNG\r\n\x1a\n\0\0\0", 11);
    foreign.close();
    CookieFile next(Path());
    QVERIFY(next.Load().isEmpty());
}

void CookieFileTest::savingReplacesTheFile() {
    CookieFile file(Path());
    file.Added(Cookie("a", "1"));
    file.Added(Cookie("b", "1"));
    QVERIFY(file.Save());
    file.Removed(Cookie("a", "1"));
    QVERIFY(file.Save());
    CookieFile next(Path());
    QCOMPARE(Texts(next.Load()), Texts({Cookie("b", "1")}));
    // A folder that cannot hold the file: the save says so.
    CookieFile nowhere(dir_->filePath(QStringLiteral("no/such/folder/cookies.txt")));
    nowhere.Added(Cookie("a", "1"));
    QVERIFY(!nowhere.Save());
}

QTEST_GUILESS_MAIN(CookieFileTest)
#include "CookieFileTest.moc"
