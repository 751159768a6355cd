#include <QDir>
#include <QtTest>

#include "platform/NetworkFolder.h"

using namespace fahuo;

// The store keeps the rollback journal in a folder on another computer: the answer decides how
// every commit is written there.
class NetworkFolderTest : public QObject {
    Q_OBJECT

  private slots:
    void folders_data();
    void folders();
};

void NetworkFolderTest::folders_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("network");
    QTest::newRow("a local folder") << QDir::tempPath() << false;
    QTest::newRow("a folder that is not there") << QDir::tempPath() + "/fahuo-nowhere/x" << false;
    // Shared folders by their names: only Windows reads a path so.
    if (QDir::separator() == QLatin1Char('\\')) {
        QTest::newRow("shared folder") << "\\\\fileserver\\shop\\fahuo" << true;
        QTest::newRow("shared folder, forward slashes") << "//fileserver/shop/fahuo" << true;
        QTest::newRow("shared folder, long form") << "\\\\?\\UNC\\fileserver\\shop" << true;
        QTest::newRow("local drive, long form") << "\\\\?\\C:\\fahuo" << false;
        QTest::newRow("local drive") << "C:\\" << false;
    }
}

void NetworkFolderTest::folders() {
    QFETCH(QString, folder);
    QFETCH(bool, network);
    QCOMPARE(IsNetworkFolder(folder), network);
}

QTEST_GUILESS_MAIN(NetworkFolderTest)
#include "NetworkFolderTest.moc"
