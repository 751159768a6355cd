#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <condition_variable>
#include <mutex>

#include "ScriptedWindowSystem.h"
#include "channels/ChannelsModule.h"
#include "channels/QianniuFinder.h"
#include "channels/SearchFiles.h"
#include "platform/DriveRoots.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/TestPaths.h"
#include "support/VirtualClock.h"

using namespace fahuo;

namespace {

const QString kFound = QStringLiteral("本电脑已经安装千牛，保持打开！");
const QString kNotFound = QStringLiteral("电脑中根本没有安装千牛，下载按默认路径安装吧！");
const QString kGroupCaption = QStringLiteral("自动检查电脑有没有安装千牛");

// Makes the files (paths ending in "/" are folders; "a -> b" a symbolic link) under a root.
void MakeTree(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        if (entry.contains(QStringLiteral(" -> "))) {
            const QString link =
                root + QLatin1Char('/') + entry.section(QStringLiteral(" -> "), 0, 0);
            QDir().mkpath(QFileInfo(link).path());
            QFile::link(root + QLatin1Char('/') + entry.section(QStringLiteral(" -> "), 1), link);
        } else if (entry.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(root + QLatin1Char('/') + entry);
        } else {
            const QString path = root + QLatin1Char('/') + entry;
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
    }
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Every path a walk reports, in order.
QStringList Reported(const QString& root, const SearchOptions& options = {}) {
    QStringList reported;
    SearchFiles(
        root, QStringLiteral("WWcmd.exe"),
        [&](const QString& folder, const QString& file) {
            reported.append(folder + file);
            return SearchNext::GoOn;
        },
        options);
    return reported;
}

// Holds a listing until the test lets it go (or, so that a regression fails instead of hanging,
// until a few seconds have passed). Shared with the walk's thread, which may outlive the test.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::atomic_bool entered{false};

    void Pass() {
        entered = true;
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [this] { return open; });
    }
    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

// The real listing, held at the folder whose name is `held`.
FolderLister HeldAt(const QString& held, std::shared_ptr<Gate> gate) {
    return [held, gate](const QString& folder) {
        if (QFileInfo(folder).fileName() == held)
            gate->Pass();
        return ListFolder(folder);
    };
}

}  // namespace

class QianniuFinderTest : public QObject {
    Q_OBJECT
  private slots:
    void searchFilesDepthFirst();
    void searchFilesInNameOrder();
    void searchFilesListsEachFolderOnce();
    void searchFilesStopsWhenTold();
    void onlyRealFilesCount();
    void finder_data();
    void finder();
    void settingReadAtEachFind();
    void stopNeverWaitsForAListing();
    void stopWhileRunning();
    void startFillsTheDriveList();
    void systemDriveLayoutReadsTheMounts();
    void mountedVolumes_data();
    void mountedVolumes();
};

void QianniuFinderTest::searchFilesDepthFirst() {
    QTemporaryDir dir;
    const QString root = dir.path();
    MakeTree(root, {"WWcmd.exe", "a/wwcmd.EXE", "a/b/WWcmd.exe", "a/b/other.exe",
                    ".hidden/WWcmd.exe", "a/.git/WWcmd.exe", "loop -> a", "a/up -> .",
                    "WWcmd.exe.bak", "folder.WWcmd.exe/WWcmd.exe"});
    // A folder's own files come before anything below it; each folder is walked whole before
    // its next sibling. Nothing in dot-folders, nothing through the links (which loop), no
    // near names.
    QCOMPARE(Reported(root),
             QStringList({Native(root + "/WWcmd.exe"), Native(root + "/a/wwcmd.EXE"),
                          Native(root + "/a/b/WWcmd.exe"),
                          Native(root + "/folder.WWcmd.exe/WWcmd.exe")}));
}

void QianniuFinderTest::searchFilesInNameOrder() {
    if (fahuo::test::OnWindows())
        QSKIP("names that differ only in letter case are one name on Windows");
    // Created in an order of their own; the file system lists them in yet another.
    QTemporaryDir dir;
    const QStringList names{"m", "B", "zeta", "a",    "Alpha", "A", "d2", "d10", "x", "C",
                            "k", "b", "n",    "beta", "y",     "q", "Q",  "e",   "f", "g"};
    for (const QString& name : names)
        MakeTree(dir.path(), {name + "/WWcmd.exe"});
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    QStringList expected;
    for (const QString& name : sorted)
        expected.append(Native(dir.path() + "/" + name + "/WWcmd.exe"));
    QCOMPARE(Reported(dir.path()), expected);

    // Whatever order a listing gives.
    SearchOptions reversed;
    reversed.list = [](const QString& folder) {
        QList<FolderEntry> entries = ListFolder(folder);
        std::reverse(entries.begin(), entries.end());
        return entries;
    };
    QCOMPARE(Reported(dir.path(), reversed), expected);
}

void QianniuFinderTest::searchFilesListsEachFolderOnce() {
    QTemporaryDir dir;
    MakeTree(dir.path(), {"WWcmd.exe", "a/WWcmd.exe", "a/b/c/", "d/e.txt", "f/", ".skip/x/"});
    QStringList listed;
    SearchOptions counting;
    counting.list = [&](const QString& folder) {
        listed.append(QDir(folder).absolutePath());
        return ListFolder(folder);
    };
    QCOMPARE(Reported(dir.path(), counting).size(), 2);
    std::sort(listed.begin(), listed.end());
    QStringList expected;
    for (const char* folder : {"", "/a", "/a/b", "/a/b/c", "/d", "/f"})
        expected.append(QDir(dir.path() + QLatin1String(folder)).absolutePath());
    QCOMPARE(listed, expected);
}

void QianniuFinderTest::searchFilesStopsWhenTold() {
    QTemporaryDir dir;
    MakeTree(dir.path(), {"x/WWcmd.exe", "y/WWcmd.exe"});
    int calls = 0;
    QVERIFY(
        !SearchFiles(dir.path(), QStringLiteral("WWcmd.exe"), [&](const QString&, const QString&) {
            ++calls;
            return SearchNext::Stop;
        }));
    QCOMPARE(calls, 1);

    std::atomic_bool stop{true};
    SearchOptions options;
    options.stop = &stop;
    QVERIFY(!SearchFiles(
        dir.path(), QStringLiteral("WWcmd.exe"),
        [&](const QString&, const QString&) {
            ++calls;
            return SearchNext::GoOn;
        },
        options));
    QCOMPARE(calls, 1);
}

void QianniuFinderTest::onlyRealFilesCount() {
    if (fahuo::test::OnWindows())
        QSKIP("links and pipes of this kind are POSIX file system things");
    QTemporaryDir dir;
    const QString root = dir.path();
    // A broken link, a folder and a pipe by that name are no program; a link to a file is.
    MakeTree(root, {"broken/WWcmd.exe -> broken/missing.exe", "folder/WWcmd.exe/", "real.exe",
                    "linked/WWcmd.exe -> real.exe", "pipe/"});
    const bool madePipe =
        QProcess::execute(QStringLiteral("mkfifo"), {root + "/pipe/WWcmd.exe"}) == 0;
    QCOMPARE(Reported(root), QStringList{Native(root + "/linked/WWcmd.exe")});
    if (!madePipe)
        QSKIP("mkfifo is not available: the pipe was not tried");
}

void QianniuFinderTest::finder_data() {
    QTest::addColumn<QStringList>("first");   // entries of the first root
    QTest::addColumn<QStringList>("second");  // entries of the second root
    QTest::addColumn<QString>("accept");      // 编辑框_wwcmd
    QTest::addColumn<QString>("path");        // WwcmdPath at the end, relative: 1/ or 2/
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("doNotEnter");

    const QStringList other{"Program Files/OtherIM/WWcmd.exe"};
    const QStringList qianniu{"Program Files/AliWorkbench/9.0/WWcmd.exe"};
    QTest::newRow("another product first, then Qianniu")
        << other << qianniu << "AliWorkbench"
        << "2/Program Files/AliWorkbench/9.0/WWcmd.exe" << true << QStringList();
    QTest::newRow("letter case does not count")
        << QStringList() << QStringList{"aliworkbench/WWCMD.exe"} << " ALIWORKBENCH "
        << "2/aliworkbench/WWCMD.exe" << true << QStringList();
    QTest::newRow("empty setting accepts the first found")
        << other << qianniu << ""
        << "1/Program Files/OtherIM/WWcmd.exe" << true << QStringList();
    QTest::newRow("the first in name order is met first")
        << QStringList{"b/WWcmd.exe", "A/WWcmd.exe", "c/WWcmd.exe"} << QStringList() << ""
        << "1/A/WWcmd.exe" << true << QStringList();
    QTest::newRow("only another product: its path stays, seller told")
        << other << QStringList() << "AliWorkbench"
        << "1/Program Files/OtherIM/WWcmd.exe" << false << QStringList();
    QTest::newRow("none anywhere") << QStringList{"a/b/"} << QStringList() << "AliWorkbench"
                                   << "" << false << QStringList();
    QTest::newRow("dot-folder not entered")
        << QStringList{".cache/AliWorkbench/WWcmd.exe"} << QStringList() << "AliWorkbench"
        << "" << false << QStringList();
    QTest::newRow("a symbolic link loop ends")
        << QStringList{"AliWorkbench/loop -> .", "AliWorkbench/deeper/"} << QStringList()
        << "AliWorkbench"
        << "" << false << QStringList();
    // A link on Windows is a shortcut file, which the finder rightly takes for a file.
    if (!fahuo::test::OnWindows())
        QTest::newRow("a broken link is not found")
            << QStringList{"AliWorkbench/WWcmd.exe -> AliWorkbench/gone.exe"} << QStringList()
            << "AliWorkbench"
            << "" << false << QStringList();
    QTest::newRow("another mount point is not entered")
        << QStringList{"mnt/AliWorkbench/WWcmd.exe"} << QStringList() << "AliWorkbench"
        << "" << false << QStringList{"1/mnt"};
}

void QianniuFinderTest::finder() {
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, accept);
    QFETCH(QString, path);
    QFETCH(bool, found);
    QFETCH(QStringList, doNotEnter);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("1"));
    QDir().mkpath(dir.filePath("2"));
    MakeTree(dir.filePath("1"), first);
    MakeTree(dir.filePath("2"), second);
    test::MapControls controls;
    test::RecordingDialogs dialogs;
    controls.SetText(QStringLiteral("编辑框_wwcmd"), accept);
    controls.SetText(QStringLiteral("分组框_wwcmd"), kGroupCaption);
    QStringList skip;
    for (const QString& s : doNotEnter)
        skip.append(dir.filePath(s));

    QianniuFinder finder(controls, dialogs);
    QSignalSpy finished(&finder, &QianniuFinder::Finished);
    finder.Start({dir.filePath("1"), dir.filePath("2")}, skip);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finder.WwcmdPath(), path.isEmpty() ? QString() : Native(dir.filePath(path)));
    QCOMPARE(controls.Text(QStringLiteral("分组框_wwcmd")), found ? kFound : kGroupCaption);
    // The notice holds nothing up: it is no message box that waits for a click.
    QCOMPARE(dialogs.notices, found ? QStringList() : QStringList{kNotFound});
    QCOMPARE(dialogs.messages, QStringList());
    QTRY_VERIFY(!finder.IsRunning());
    QCOMPARE(finished.size(), 1);
}

void QianniuFinderTest::settingReadAtEachFind() {
    // The seller corrects 编辑框_wwcmd while the walk is under way: the next find uses it.
    QTemporaryDir dir;
    MakeTree(dir.path(), {"Other/WWcmd.exe", "Qianniu/WWcmd.exe"});
    test::MapControls controls;
    test::RecordingDialogs dialogs;
    controls.SetText(QStringLiteral("编辑框_wwcmd"), QStringLiteral("AliWorkbench"));
    auto gate = std::make_shared<Gate>();
    QianniuFinder finder(controls, dialogs);
    QSignalSpy finished(&finder, &QianniuFinder::Finished);
    finder.Start({dir.path()}, {}, HeldAt(QStringLiteral("Qianniu"), gate));
    QTRY_VERIFY(gate->entered);
    QTRY_COMPARE(finder.WwcmdPath(), Native(dir.path() + "/Other/WWcmd.exe"));
    controls.SetText(QStringLiteral("编辑框_wwcmd"), QStringLiteral("qianniu"));
    gate->Open();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finder.WwcmdPath(), Native(dir.path() + "/Qianniu/WWcmd.exe"));
    QCOMPARE(controls.Text(QStringLiteral("分组框_wwcmd")), kFound);
    QCOMPARE(dialogs.notices, QStringList());
}

void QianniuFinderTest::stopNeverWaitsForAListing() {
    // A folder whose listing hangs (a network share gone away): closing must not wait for it,
    // and nothing of the walk may reach the finder afterwards.
    QTemporaryDir dir;
    MakeTree(dir.path(), {"Share/AliWorkbench/WWcmd.exe"});
    test::MapControls controls;
    test::RecordingDialogs dialogs;
    controls.SetText(QStringLiteral("编辑框_wwcmd"), QStringLiteral("AliWorkbench"));
    controls.SetText(QStringLiteral("分组框_wwcmd"), kGroupCaption);
    auto gate = std::make_shared<Gate>();
    {
        QianniuFinder finder(controls, dialogs);
        QSignalSpy finished(&finder, &QianniuFinder::Finished);
        finder.Start({dir.path()}, {}, HeldAt(QStringLiteral("Share"), gate));
        QTRY_VERIFY(gate->entered);
        QElapsedTimer timer;
        timer.start();
        finder.Stop();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(finder.IsRunning());  // still held in the listing
        gate->Open();
        QTRY_VERIFY(!finder.IsRunning());
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 0);
        QCOMPARE(finder.WwcmdPath(), QString());
    }
    // Destroyed while a walk is held: it ends on its own later.
    auto held = std::make_shared<Gate>();
    {
        QianniuFinder finder(controls, dialogs);
        finder.Start({dir.path()}, {}, HeldAt(QStringLiteral("Share"), held));
        QTRY_VERIFY(held->entered);
    }
    held->Open();
    QTest::qWait(200);
    QCoreApplication::processEvents();
    QCOMPARE(controls.Text(QStringLiteral("分组框_wwcmd")), kGroupCaption);
    QCOMPARE(dialogs.notices, QStringList());
    QCOMPARE(dialogs.messages, QStringList());
}

void QianniuFinderTest::stopWhileRunning() {
    test::MapControls controls;
    test::RecordingDialogs dialogs;
    controls.SetText(QStringLiteral("编辑框_wwcmd"), QStringLiteral("no folder is named so"));
    QianniuFinder finder(controls, dialogs);
    // /usr is large enough that the walk is still going when the stop comes.
    finder.Start({QStringLiteral("/usr"), QStringLiteral("/usr")}, {});
    QVERIFY(finder.IsRunning());
    QElapsedTimer timer;
    timer.start();
    finder.Stop();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QTRY_VERIFY(!finder.IsRunning());
    QCoreApplication::processEvents();
    // A stopped search tells the seller nothing.
    QCOMPARE(dialogs.messages, QStringList());
    QCOMPARE(dialogs.notices, QStringList());
}

void QianniuFinderTest::startFillsTheDriveList() {
    test::MapControls controls;
    test::RecordingDialogs dialogs;
    test::VirtualClock clock;
    test::ScriptedWindowSystem windows;
    ChannelsModule channels(controls, dialogs, clock, windows);
    controls.SetText(QStringLiteral("编辑框_wwcmd"), QStringLiteral("no folder is named so"));
    channels.StartQianniuFinder();
    const QStringList roots = controls.Items(QStringLiteral("组合框_wwcmd"));
    QCOMPARE(roots, SystemDriveLayout().roots);
    QVERIFY(!roots.isEmpty());
    QVERIFY(!roots.contains(QStringLiteral("/proc")));
    channels.StopQianniuFinder();
    QTRY_VERIFY(!channels.Finder().IsRunning());
}

void QianniuFinderTest::systemDriveLayoutReadsTheMounts() {
    if (fahuo::test::OnWindows())
        QSKIP("Windows has drive letters, not a mount table");
    if (!QFile::exists(QStringLiteral("/proc/mounts")))
        QSKIP("no /proc/mounts on this system");
    // /proc itself is a mount point: a layout read from the file never walks into it.
    const DriveLayout layout = SystemDriveLayout();
    QVERIFY2(layout.doNotEnter.contains(QStringLiteral("/proc")),
             qPrintable(layout.doNotEnter.join(QLatin1Char(' '))));
    QVERIFY(layout.roots.contains(QStringLiteral("/")));
    QVERIFY(!layout.roots.contains(QStringLiteral("/proc")));
}

void QianniuFinderTest::mountedVolumes_data() {
    QTest::addColumn<QByteArray>("mounts");
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QStringList>("doNotEnter");
    QTest::newRow("container") << QByteArray(
                                      "overlay / overlay rw,relatime 0 0\n"
                                      "proc /proc proc rw,nosuid 0 0\n"
                                      "tmpfs /dev tmpfs rw 0 0\n"
                                      "devpts /dev/pts devpts rw 0 0\n"
                                      "sysfs /sys sysfs ro 0 0\n"
                                      "cgroup /sys/fs/cgroup cgroup2 ro 0 0\n"
                                      "/dev/sda1 /etc/hosts ext4 rw 0 0\n")
                               << QStringList{"/", "/etc/hosts"}
                               << QStringList{"/",    "/proc",          "/dev",      "/dev/pts",
                                              "/sys", "/sys/fs/cgroup", "/etc/hosts"};
    QTest::newRow("desktop with an escaped space")
        << QByteArray(
               "/dev/nvme0n1p2 / ext4 rw 0 0\n"
               "/dev/sdb1 /media/me/My\\040Disk vfat rw 0 0\n"
               "/dev/sdb1 /media/me/My\\040Disk vfat rw 0 0\n"
               "\n"
               "garbage\n")
        << QStringList{"/", "/media/me/My Disk"} << QStringList{"/", "/media/me/My Disk"};
}

void QianniuFinderTest::mountedVolumes() {
    QFETCH(QByteArray, mounts);
    QFETCH(QStringList, roots);
    QFETCH(QStringList, doNotEnter);
    const DriveLayout layout = DriveLayoutFromMounts(mounts);
    QCOMPARE(layout.roots, roots);
    QCOMPARE(layout.doNotEnter, doNotEnter);
}

QTEST_GUILESS_MAIN(QianniuFinderTest)
#include "QianniuFinderTest.moc"
