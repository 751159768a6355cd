// Writes pictures of the window as the seller sees it into the folder given first (default: the
// current folder): page1.png, page2.png, ... for every page of the tab control at the window's
// first size (the journal page with its newest order selected), page1-1280x800.png ... for the
// same pages with the window maximised on a 1280×800 screen, collapsed.png for the window
// collapsed to its strip, messagebox.png for the closing question and message.png for a short
// message under the program's name.
// "--data-dir DIR" shows the lists of that data folder (the demo shop's, say) instead of a fresh
// one; "--taobao-base URL" adds page1-browser.png, page 1 with the login browser open at that
// shop. Not a test: for looking at.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/Translator.h"
#include "app/WidgetDialogs.h"
#include "pages/JournalPage.h"
#include "platform/EmbeddedBrowser.h"
#include "support/RecordingDialogs.h"

namespace {

QString OptionValue(const QStringList& args, const QString& option) {
    const qsizetype at = args.indexOf(option);
    return at > 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

void Save(QWidget& widget, const QString& folder, const QString& name) {
    QApplication::processEvents();
    widget.grab().save(QDir(folder).filePath(name));
}

}  // namespace

int main(int argc, char** argv) {
    // Made before the application, so they go after it: the browser engine writes to its
    // folder until the application ends.
    QTemporaryDir fresh;
    QTemporaryDir browserData;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(fahuo::kProgramName);
    fahuo::Translator::Install(app);
    const QStringList args = QApplication::arguments();
    const QString folder = args.size() > 1 && !args.at(1).startsWith(QLatin1String("--"))
                               ? args.at(1)
                               : QDir::currentPath();
    QDir().mkpath(folder);
    fahuo::test::RecordingDialogs dialogs;

    fahuo::ProgramOptions options;
    options.dataDir = OptionValue(args, QStringLiteral("--data-dir"));
    if (options.dataDir.isEmpty())
        options.dataDir = fresh.path();
    options.withBrowser = false;
    options.findQianniu = false;
    options.taobaoBase = QStringLiteral("http://127.0.0.1:9");
    {
        fahuo::Program program(options, &dialogs);
        program.SetEndProgram([]() {});
        program.Start();
        fahuo::MainWindow& window = program.Window();
        for (const QString& size : {QString(), QStringLiteral("-1280x800")}) {
            // Maximised on a 1280×800 screen: the screen less a task bar.
            if (!size.isEmpty())
                window.resize(1280, 800 - 40);
            for (int page = 0; page < window.Tabs()->count(); ++page) {
                window.Tabs()->setCurrentIndex(page);
                // The journal page with its newest order selected, as after a click.
                if (QTableView* journal = window.View(fahuo::view::kJournal);
                    window.Tabs()->widget(page)->isAncestorOf(journal) &&
                    journal->model()->rowCount() > 0) {
                    journal->selectRow(0);
                    program.Journal().ShowSelected();
                }
                Save(window, folder, QStringLiteral("page%1%2.png").arg(page + 1).arg(size));
            }
        }
        window.resize(fahuo::MainWindow::kDesignWidth, fahuo::MainWindow::kDesignHeight);
        window.ToggleCollapse();
        window.ToggleCollapse();
        Save(window, folder, QStringLiteral("collapsed.png"));
        window.ToggleCollapse();
        const auto question = fahuo::MakeQuestionBox(
            {QStringLiteral("是否最小化？"), QStringLiteral("提示"), true}, &window);
        question->show();
        Save(*question, folder, QStringLiteral("messagebox.png"));
        const auto message = fahuo::MakeMessageBox(QStringLiteral("添加记录成功"), &window);
        message->show();
        Save(*message, folder, QStringLiteral("message.png"));
    }

    const QString base = OptionValue(args, QStringLiteral("--taobao-base"));
    // A build without the embedded browser shows its notice on page1.png already.
    if (!base.isEmpty() && fahuo::HasEmbeddedBrowser()) {
        options.dataDir = browserData.path();
        options.taobaoBase = base;
        options.withBrowser = true;
        fahuo::Program program(options, &dialogs);
        program.SetEndProgram([]() {});
        QEventLoop loaded;
        QObject::connect(program.Window().Control(QStringLiteral("互联网浏览器1")),
                         SIGNAL(loadFinished(bool)), &loaded, SLOT(quit()));
        QTimer::singleShot(20000, &loaded, &QEventLoop::quit);
        program.Start();
        loaded.exec();
        // The page is painted a moment after it has loaded.
        QTimer::singleShot(1500, &loaded, &QEventLoop::quit);
        loaded.exec();
        Save(program.Window(), folder, QStringLiteral("page1-browser.png"));
    }
    return 0;
}
