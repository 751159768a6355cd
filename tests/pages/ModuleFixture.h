#pragma once

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "../store/StoreFixture.h"
#include "pages/StorePages.h"
#include "store/StoreModule.h"
#include "support/MapControls.h"
#include "support/RecordingDialogs.h"
#include "support/VirtualClock.h"

namespace fahuo::test {

// What the maintenance pages say when the store cannot be written at all.
inline const QString kStoreLockedMessage = QStringLiteral(
    "数据库正被别的程序占用，等了2秒仍未让出，这次没有改动。请关掉占用MDBfahuo.mdb的程序后再试。");
inline const QString kStoreReadOnlyMessage = QStringLiteral(
    "数据库只能读不能写（MDBfahuo.mdb或它所在的文件夹没有写入权限），这次没有改动。");

// A store module over a real store file in a temporary folder, its views registered as the
// window's list views and its actions reachable by control name.
class ModuleFixture {
  public:
    ModuleFixture() : module(clock), pages(module, controls, dialogs, clock) {
        for (const QString& v : ViewNames())
            controls.SetView(v, module.ViewModel(v));
        for (const ControlAction& a : pages.Actions())
            actions[Key(a.control, a.event)].append(a.run);
    }

    bool Open() { return dir.isValid() && module.Open(dir.path()); }
    QString Path() const { return dir.filePath(LocalStore::FileName()); }
    QString DataPath(const QString& name) const { return dir.filePath(name); }
    // What an export's message says after the file's name: the folder it is really in.
    QString Saved() const {
        return QStringLiteral("导出完毕，保存在文件夹：") + QDir::toNativeSeparators(dir.path());
    }

    // Runs what the window runs for the event; false when nothing is connected to it.
    bool Fire(const QString& control, ControlAction::Event event = ControlAction::Event::Clicked) {
        const auto it = actions.constFind(Key(control, event));
        if (it == actions.constEnd())
            return false;
        for (const auto& run : *it)
            run();
        return true;
    }
    bool Click(const QString& button) { return Fire(button); }
    bool ClickRow(const QString& view, int row) {
        controls.Select(view, row);
        return Fire(view, ControlAction::Event::RowClicked);
    }

    // The view's rows as shown, cells joined by "|", from the given column on.
    QStringList ViewRows(const QString& view, int fromColumn = 1) {
        QStringList rows;
        const int n = controls.RowCount(view);
        const int columns = module.ViewModel(view)->columnCount();
        for (int r = 0; r < n; ++r) {
            QStringList cells;
            for (int c = fromColumn; c < columns; ++c)
                cells.append(controls.Cell(view, r, c));
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    // Clicks while another program holds the store's write lock, then lets it go. Returns the
    // virtual time the click waited.
    qint64 ClickWhileLocked(const QString& button) {
        StoreFile other(Path());
        if (!other.Run(QStringLiteral("begin immediate")) ||
            !other.Run(QStringLiteral("create table held(x)")))
            return -1;
        const qint64 start = clock.Elapsed();
        Click(button);
        other.Run(QStringLiteral("rollback"));
        return clock.Elapsed() - start;
    }

    QTemporaryDir dir;
    MapControls controls;
    RecordingDialogs dialogs;
    VirtualClock clock;
    StoreModule module;
    StorePages pages;

  private:
    static QString Key(const QString& control, ControlAction::Event event) {
        return control + QLatin1Char('#') + QString::number(static_cast<int>(event));
    }
    QHash<QString, QList<std::function<void()>>> actions;
};

}  // namespace fahuo::test
