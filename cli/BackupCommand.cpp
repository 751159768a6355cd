// fahuo-cli backup: a consistent single-file copy of a data folder's store, safe to take while
// the window delivers (copying MDBfahuo.mdb by hand in the middle of a commit is not).
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "cli/CliCommand.h"
#include "store/LocalStore.h"
#include "store/StoreBackup.h"

namespace fahuo::cli {
namespace {

int RunBackup(const QStringList& argv) {
    CliArgs args;
    QString error;
    if (!args.Parse(argv, {}, &error))
        return Fail(error);
    if (const QStringList unknown =
            args.Unknown({QStringLiteral("--data-dir"), QStringLiteral("--to")});
        !unknown.isEmpty())
        return Fail(QStringLiteral("unknown option %1").arg(unknown.first()));
    if (!args.Positional().isEmpty())
        return Fail(QStringLiteral("unexpected argument %1").arg(args.Positional().first()));
    const QString to = args.Value(QStringLiteral("--to"));
    if (to.isEmpty())
        return Fail(QStringLiteral("backup needs --to FILE"));
    const QString path = QDir(DataDir(args)).absoluteFilePath(LocalStore::FileName());
    LocalStore store;
    if (!QFileInfo::exists(path) || !store.OpenExisting(path))
        return Fail(QStringLiteral("no usable store at %1: %2").arg(path, store.LastError()));
    const StoreResult copied = BackupStore(store, to, [] {});
    if (!copied)
        return Fail(QStringLiteral("backup of %1 failed: %2").arg(path, copied.error));
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath())));
    return 0;
}

const bool registered = RegisterCommand(
    {QStringLiteral("backup"),
     QStringLiteral("backup [--data-dir DIR] --to FILE   a consistent copy of the store, safe "
                    "while deliveries run"),
     RunBackup});

}  // namespace
}  // namespace fahuo::cli
