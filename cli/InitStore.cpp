// fahuo-cli init-store: puts an empty MDBfahuo.mdb in the data folder when none is there, so a
// first start of the window just works. An existing file is never touched; one the window could
// not use (not a store, or not writable) fails the command with the reason.
#include <QDir>
#include <QFileInfo>

#include "cli/CliCommand.h"
#include "platform/DataFolderLock.h"
#include "store/LocalStore.h"

namespace fahuo::cli {
namespace {

int RunInitStore(const QStringList& argv) {
    CliArgs args;
    QString error;
    if (!args.Parse(argv, {}, &error))
        return Fail(error);
    if (const QStringList unknown = args.Unknown({QStringLiteral("--data-dir")});
        !unknown.isEmpty())
        return Fail(QStringLiteral("unknown option %1").arg(unknown.first()));
    if (!args.Positional().isEmpty())
        return Fail(QStringLiteral("unexpected argument %1").arg(args.Positional().first()));
    const QString path = QDir(DataDir(args)).absoluteFilePath(LocalStore::FileName());
    if (QFileInfo::exists(path)) {
        LocalStore existing;
        if (!existing.OpenExisting(path))
            return Fail(QStringLiteral("%1 is there but is not a usable store (%2); left as it is")
                            .arg(path, existing.LastError()));
        if (existing.Access() == StoreAccess::ReadOnly)
            return Fail(QStringLiteral("%1 is there but cannot be written (the file or its "
                                       "folder is read-only); left as it is")
                            .arg(path));
        Print(QStringLiteral("%1 is there already; left as it is\n").arg(path));
        if (!existing.Audit().Clean())
            Print(QStringLiteral("%1 删除它们：fahuo-cli remove-foreign-sql --data-dir %2\n")
                      .arg(existing.WritesWithheld(), QDir::toNativeSeparators(DataDir(args))));
        return 0;
    }
    // A store is made by the one program of the folder.
    DataFolderLock lock(DataDir(args));
    if (QFileInfo(DataDir(args)).isDir() && !LockDataFolder(lock))
        return 2;
    if (!CreateEmptyStore(path, &error))
        return Fail(QStringLiteral("cannot create %1: %2").arg(path, error));
    Print(QStringLiteral("created the empty store %1\n").arg(path));
    return 0;
}

const bool registered =
    RegisterCommand({QStringLiteral("init-store"),
                     QStringLiteral("init-store [--data-dir DIR]   create an empty MDBfahuo.mdb "
                                    "when none is there"),
                     RunInitStore});

}  // namespace
}  // namespace fahuo::cli
