#pragma once

#include <QString>
#include <QStringList>

#include "app/Program.h"

namespace fahuo {

// What the command line asks for. Qt's own options (-platform, -style, ...) are taken out by
// QApplication before the program reads its own; whatever follows "--webEngineArgs" belongs to
// the embedded browser.
struct CommandLine {
    enum class Action {
        Run,      // open the window with options
        Help,     // print UsageText() and end with 0
        Version,  // print VersionText() and end with 0
        Fail,     // print error (one line) and end with 2
    };
    Action action = Action::Run;
    ProgramOptions options;
    QString error;
};

// --help (-h) and --version win wherever they stand; otherwise the first fault: an option the
// program does not know, a stray argument, --data-dir or --taobao-base without a value (a
// value cannot start with "-"; write --data-dir=-x for such a folder) or a --taobao-base that
// is not an http or https address.
CommandLine ParseCommandLine(const QStringList& arguments);

// The arguments without Qt's own options (-platform offscreen, --style=Fusion, -reverse ...),
// so the program's can be judged before Qt starts: a misspelt option is told in one line even
// where no window system could start. Whatever follows "--webEngineArgs" stays.
QStringList WithoutQtOptions(const QStringList& arguments);

QString UsageText();
QString VersionText();

}  // namespace fahuo
