#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace fahuo {
class DataFolderLock;
}

namespace fahuo::cli {

// Options of the form "--name value" and the remaining positional arguments.
class CliArgs {
  public:
    // Fails (and names the fault in error) on an option without its value.
    bool Parse(const QStringList& args, const QStringList& flagsWithoutValue, QString* error);
    bool Has(const QString& option) const { return options_.contains(option); }
    // The last value given for an option.
    QString Value(const QString& option, const QString& fallback = {}) const {
        return options_.value(option, fallback);
    }
    // Every value given for an option that may repeat, in the order given.
    QStringList Values(const QString& option) const;
    const QStringList& Positional() const { return positional_; }
    QStringList Unknown(const QStringList& known) const;
    // Parse, then refuse (in the seller's words, in error) an option not in known and, unless
    // the command takes them, any positional argument.
    bool ParseKnown(const QStringList& args, const QStringList& known,
                    const QStringList& flagsWithoutValue, QString* error,
                    bool takesPositional = false);

  private:
    QHash<QString, QString> options_;
    QList<QPair<QString, QString>> given_;
    QStringList positional_;
};

struct CliCommand {
    QString name;
    QString usage;                                    // one line, shown by "fahuo-cli help"
    std::function<int(const QStringList& args)> run;  // exit status
};

// Called from a static initialiser in the command's own file.
bool RegisterCommand(CliCommand command);

// A fault in the arguments or the input: one line on stderr, exit status 2.
int Fail(const QString& message);
// Writes text as UTF-8 to stdout.
void Print(const QString& text);

// Folder of data files: --data-dir DIR, else the program's own folder.
QString DataDir(const CliArgs& args);
// Why a file could not be opened for reading, worded the same on every system for a file that
// is not there (the system's own words otherwise).
QString OpenFailure(const QFile& file);

// For a command that writes the store: takes the data folder's lock, so that no other program
// (the window, another command) delivers from it meanwhile. False after telling, in the
// seller's words, which program holds it; the command then ends with status 2.
bool LockDataFolder(fahuo::DataFolderLock& lock);

}  // namespace fahuo::cli
