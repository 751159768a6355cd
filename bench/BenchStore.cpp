// bench_store: how fast the local store pastes, exports and hands out keys, each job timed in the
// same run beside the plainest way the sqlite3 shell does the same work on the same kind of file,
// round after round (which of the two goes first alternates), with the ratio's smallest and
// largest value over the rounds.
// Usage: bench_store [--dir FOLDER] [--rounds N] (default: a temporary folder, 5 rounds).
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <cstdio>

#include "BenchFigures.h"
#include "pages/StorePages.h"
#include "platform/EventLoopClock.h"
#include "store/LocalStore.h"
#include "store/StoreModule.h"

using namespace fahuo;
using namespace fahuo::bench;

namespace {

constexpr int kPasted = 100000;
constexpr int kTable = 1000000;
constexpr int kTaken = 10000;
const QString kCardProduct = QStringLiteral("青鸾卡");

// The window's controls as plain maps; the views are read through the store's models.
class BenchControls : public Controls {
  public:
    explicit BenchControls(StoreModule** module) : module_(module) {}
    QString Text(const QString& name) const override { return texts_.value(name); }
    void SetText(const QString& name, const QString& text) override { texts_[name] = text; }
    bool Ticked(const QString&) const override { return false; }
    void SetTicked(const QString&, bool) override {}
    void SetEnabled(const QString&, bool) override {}
    bool Enabled(const QString&) const override { return true; }
    QStringList Items(const QString&) const override { return {}; }
    void SetItems(const QString&, const QStringList&) override {}
    int RowCount(const QString& view) const override {
        return (*module_)->ViewModel(view)->rowCount();
    }
    QString Cell(const QString& view, int row, int column) const override {
        return (*module_)->ViewModel(view)->index(row, column).data().toString();
    }
    int SelectedRow(const QString&) const override { return -1; }

  private:
    StoreModule** module_;
    QHash<QString, QString> texts_;
};

class BenchDialogs : public UserDialogs {
  public:
    void ShowMessage(const QString& text) override { last = text; }
    void ShowNotice(const QString& text) override { last = text; }
    void Ask(const Question&, std::function<void(bool)> answered) override {
        if (answered)
            answered(true);
    }
    QString ClipboardText() const override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    void OpenInBrowser(const QString&) override {}
    QString last;
    QString clipboard;
};

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "bench_store: %s\n", qPrintable(what));
    std::exit(1);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

// A store as the program makes it in an empty data folder (its tables, the journal's, the way
// it keeps its journal on disk), then closed: the shell and the program start from the same file.
QString NewStore(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    EventLoopClock clock;
    StoreModule module(clock);
    if (!module.Open(folder))
        Fail(QStringLiteral("cannot make a store in %1: %2")
                 .arg(folder, module.store().LastError()));
    return QDir(folder).filePath(LocalStore::FileName());
}

Spent Shell(const QDir& dir, const QString& store, const QString& script, const QString& output) {
    const QString scriptPath = dir.filePath(QStringLiteral("script.sql"));
    WriteFile(scriptPath, script.toUtf8());
    const Spent spent = RunProgram(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), store},
                                   scriptPath, output);
    if (!spent.ok)
        Fail(QStringLiteral("the sqlite3 shell failed on %1").arg(store));
    return spent;
}

// The window's page buttons over one data folder.
class Window {
  public:
    explicit Window(const QString& folder) : controls_(&pointer_), module_(clock_) {
        pointer_ = &module_;
        if (!module_.Open(folder))
            Fail(QStringLiteral("cannot open %1").arg(folder));
        pages_ = std::make_unique<StorePages>(module_, controls_, dialogs_, clock_);
        actions_ = pages_->Actions();
        controls_.SetText(QStringLiteral("组合框_卡密产品"), kCardProduct);
        controls_.SetText(QStringLiteral("编辑框_卡密卡期"), QStringLiteral("30"));
    }
    ~Window() { pointer_ = nullptr; }
    void Click(const QString& button) {
        for (const ControlAction& a : actions_) {
            if (a.control == button && a.event == ControlAction::Event::Clicked)
                a.run();
        }
    }
    BenchDialogs& dialogs() { return dialogs_; }

  private:
    EventLoopClock clock_;
    StoreModule* pointer_ = nullptr;
    BenchControls controls_;
    BenchDialogs dialogs_;
    StoreModule module_;
    std::unique_ptr<StorePages> pages_;
    ControlActions actions_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const WorkFolder work(args);
    const QDir dir(work.path());
    const int rounds = IntOption(args, QStringLiteral("--rounds"), 5);
    std::printf("bench_store: %d rounds in %s; SQLite %s, the sqlite3 shell on PATH\n", rounds,
                qPrintable(dir.path()), sqlite3_libversion());

    // The same keys for both: on the clipboard for the program, in a file for the shell.
    QString clipboard;
    QByteArray keyFile;
    for (int i = 1; i <= kPasted; ++i) {
        const QString key = QStringLiteral("CARD-%1-PASS").arg(i, 7, 10, QLatin1Char('0'));
        clipboard += key + QStringLiteral("\r\n");
        keyFile += key.toLatin1() + '\n';
    }
    const QString keysPath = dir.filePath(QStringLiteral("keys.txt"));
    WriteFile(keysPath, keyFile);
    const QString pasteScript =
        QStringLiteral(
            "CREATE TEMP TABLE pasted(k TEXT);\n"
            ".import --csv '%1' pasted\n"
            "INSERT OR IGNORE INTO 卡密表(产品, 卡密, 卡期, 使用) SELECT '%2', k, '30', '未用' "
            "FROM pasted;\n")
            .arg(keysPath, kCardProduct);
    const QString exportOut = dir.filePath(QStringLiteral("shell-export.txt"));
    const QString exportScript =
        QStringLiteral(".mode list\n.output '%1'\nSELECT 卡密 FROM 卡密表 ORDER BY id;\n")
            .arg(exportOut);

    // 1 and 2. The paste of 100,000 keys into an empty store (button 批量粘贴算未用) against
    // .import into a temporary table and one INSERT … SELECT; then the export of those keys
    // (button 导出全部) against .mode list with .output, on the program's store file.
    std::printf("\npaste %d card keys into an empty store, and export them\n", kPasted);
    Ratios paste, exports;
    for (int round = 1; round <= rounds; ++round) {
        const bool shellFirst = round % 2 == 0;
        const QString shellStore = NewStore(dir.filePath(QStringLiteral("shell-paste")));
        Spent shellPaste, shellExport, ownPaste, ownExport;
        if (shellFirst)
            shellPaste = Shell(dir, shellStore, pasteScript, dir.filePath("shell-paste.out"));
        const QString folder = dir.filePath(QStringLiteral("paste"));
        const QString ownStore = NewStore(folder);
        {
            Window window(folder);
            window.dialogs().clipboard = clipboard;
            ownPaste = Measure([&] { window.Click(QStringLiteral("按钮_粘贴卡密")); });
            if (round == 1)
                std::printf("    (%s)\n", qPrintable(window.dialogs().last));
            if (!shellFirst)
                shellPaste = Shell(dir, shellStore, pasteScript, dir.filePath("shell-paste.out"));
            if (shellFirst)
                shellExport = Shell(dir, ownStore, exportScript, dir.filePath("shell-export.out"));
            ownExport = Measure([&] { window.Click(QStringLiteral("按钮19")); });
            if (round == 1)
                std::printf("    (%s)\n", qPrintable(window.dialogs().last));
            if (!shellFirst)
                shellExport = Shell(dir, ownStore, exportScript, dir.filePath("shell-export.out"));
        }
        std::printf("  paste\n");
        PrintRound(round, ownPaste, shellPaste);
        std::printf("  export\n");
        PrintRound(round, ownExport, shellExport);
        paste.Add(ownPaste, shellPaste);
        exports.Add(ownExport, shellExport);
    }
    paste.Print("paste 100000 keys (批量粘贴算未用) against .import + INSERT … SELECT", 1.5);
    exports.Print("export 100000 keys (导出全部) against .mode list + .output", 1.5);

    // 3. Taking 10,000 count keys for one order out of 1,000,000: the program and the shell take
    // in turn from the same file, each the next 10,000.
    std::printf("\ntake %d count keys for one order out of %d\n", kTaken, kTable);
    const QString bigFolder = dir.filePath(QStringLiteral("take"));
    const QString bigStore = NewStore(bigFolder);
    Shell(
        dir, bigStore,
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
                       "%1) INSERT INTO 直接计数(产品, 卡密, 使用) SELECT CASE WHEN x % 2 THEN 'A' "
                       "ELSE 'B' END, printf('K%07d', x), '未用' FROM c;\n")
            .arg(kTable),
        dir.filePath(QStringLiteral("fill.out")));
    const QString takeScript = QStringLiteral(
                                   "UPDATE 直接计数 SET 使用 = '已用', 买家 = 'buyer' WHERE id IN "
                                   "(SELECT id FROM 直接计数 WHERE 产品 = 'A' AND 使用 = '未用' "
                                   "LIMIT %1) RETURNING 卡密;\n")
                                   .arg(kTaken);
    Ratios take;
    {
        LocalStore store;
        if (!store.OpenExisting(bigStore))
            Fail(store.LastError());
        for (int round = 1; round <= rounds; ++round) {
            const bool shellFirst = round % 2 == 0;
            Spent shell, own;
            if (shellFirst)
                shell = Shell(dir, bigStore, takeScript, dir.filePath(QStringLiteral("take.out")));
            QStringList taken;
            own = Measure([&] {
                taken = store.TakeCountKeys(QStringLiteral("A"), QStringLiteral("buyer"), kTaken);
            });
            if (taken.size() != kTaken)
                Fail(QStringLiteral("took %1 keys: %2").arg(taken.size()).arg(store.LastError()));
            if (!shellFirst)
                shell = Shell(dir, bigStore, takeScript, dir.filePath(QStringLiteral("take.out")));
            PrintRound(round, own, shell);
            take.Add(own, shell);
        }
    }
    take.Print("take 10000 of 1000000 (TakeCountKeys) against one UPDATE … RETURNING", 1.2);

    // 4. The card-key view's first screen over 1,000,000 keys.
    {
        Shell(dir, bigStore,
              QStringLiteral(
                  "INSERT INTO 卡密表(产品, 卡密, 卡期, 使用) SELECT 产品, 卡密, '30', 使用 "
                  "FROM 直接计数;\n"),
              dir.filePath(QStringLiteral("fill.out")));
        LocalStore store;
        QElapsedTimer t;
        t.start();
        store.OpenExisting(bigStore);
        const double open = MsSince(t);
        StoreTableModel model(store, view::kCardKeys);
        t.restart();
        model.Refresh();
        std::printf(
            "\ncard-key view, first screen of %d keys: %.1f ms (%d rows read); opening the file "
            "took %.1f ms (target < 100 ms)\n",
            kTable, MsSince(t), model.rowCount(), open);
    }
    return 0;
}
