#include <QApplication>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/Translator.h"

namespace {

void Print(const QString& text, std::FILE* to) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

}  // namespace

int main(int argc, char** argv) {
    using Action = fahuo::CommandLine::Action;
    // Help, the version and a fault are answered before Qt starts: they need no window system,
    // and without one Qt would end the program before its one line could be said.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    const fahuo::CommandLine early = fahuo::ParseCommandLine(fahuo::WithoutQtOptions(raw));
    if (early.action == Action::Help || early.action == Action::Version) {
        Print(early.action == Action::Help ? fahuo::UsageText() : fahuo::VersionText(), stdout);
        return 0;
    }
    if (early.action == Action::Fail) {
        Print(early.error + QLatin1Char('\n'), stderr);
        return 2;
    }

    // The embedded browser shares its GL context with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Qt has taken its own options out by now; everything left must be the program's.
    const fahuo::CommandLine line = fahuo::ParseCommandLine(QApplication::arguments());
    if (line.action != Action::Run) {
        Print(line.error + QLatin1Char('\n'), stderr);
        return 2;
    }
    QApplication::setApplicationName(fahuo::kProgramName);
    QApplication::setApplicationVersion(QStringLiteral(FAHUO_VERSION));
    fahuo::Translator::Install(app);
    // Minimised to the tray the window is hidden; a message box closing then must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    fahuo::Program program(line.options);
    program.Start();
    return app.exec();
}
