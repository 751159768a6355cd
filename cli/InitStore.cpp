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
    if (!args.ParseKnown(argv, {QStringLiteral("--data-dir")}, {}, &error))
        return Fail(error);
    const QString path = QDir(DataDir(args)).absoluteFilePath(LocalStore::FileName());
    if (QFileInfo::exists(path)) {
        LocalStore existing;
        if (!existing.OpenExisting(path))
            return Fail(QStringLiteral("%1 已经在了，但不是能用的数据库（%2）；没有动它")
                            .arg(path, existing.LastError()));
        if (existing.Access() == StoreAccess::ReadOnly)
            return Fail(QStringLiteral("%1 已经在了，但写不进去（文件或文件夹是只读的）；"
                                       "没有动它")
                            .arg(path));
        Print(QStringLiteral("%1 已经在了，没有动它\n").arg(path));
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
        return Fail(QStringLiteral("建不了 %1：%2").arg(path, error));
    Print(QStringLiteral("已建好空数据库 %1\n").arg(path));
    return 0;
}

const bool registered =
    RegisterCommand({QStringLiteral("init-store"),
                     QStringLiteral("init-store [--data-dir 文件夹]\n"
                                    "      文件夹里没有 MDBfahuo.mdb 时建一个空的；已有的不动"),
                     RunInitStore});

}  // namespace
}  // namespace fahuo::cli
