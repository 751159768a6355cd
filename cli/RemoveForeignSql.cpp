// fahuo-cli remove-foreign-sql: takes out of a store what the program did not write (triggers,
// views) and gives a key table back the uniqueness of its keys, so that deliveries can run.
#include <QDir>
#include <QFileInfo>

#include "cli/CliCommand.h"
#include "platform/DataFolderLock.h"
#include "store/LocalStore.h"

namespace fahuo::cli {
namespace {

int RunRemoveForeignSql(const QStringList& argv) {
    CliArgs args;
    QString error;
    if (!args.ParseKnown(argv, {QStringLiteral("--data-dir")}, {}, &error))
        return Fail(error);
    const QString path = QDir(DataDir(args)).absoluteFilePath(LocalStore::FileName());
    if (!QFileInfo::exists(path))
        return Fail(QStringLiteral("%1 没有数据库").arg(path));
    DataFolderLock lock(DataDir(args));
    if (!LockDataFolder(lock))
        return 2;
    LocalStore store;
    if (!store.OpenExisting(path))
        return Fail(QStringLiteral("%1 不是能用的数据库：%2").arg(path, store.LastError()));
    if (store.Audit().Clean()) {
        Print(QStringLiteral("%1 里没有不是本软件建立的内容，不用删除。\n").arg(path));
        return 0;
    }
    const QString found = store.Audit().Names();
    const StoreResult removed = store.RemoveForeignSql();
    if (!removed)
        return Fail(QStringLiteral("没有删除（%1）：%2").arg(found, removed.error));
    Print(QStringLiteral("已清理 %1：%2。现在可以发货了。\n").arg(path, found));
    return 0;
}

const bool registered = RegisterCommand(
    {QStringLiteral("remove-foreign-sql"),
     QStringLiteral("remove-foreign-sql [--data-dir 文件夹]\n"
                    "      删除数据库里不是本软件建立的触发器和视图（删除之前不发货）"),
     RunRemoveForeignSql});

}  // namespace
}  // namespace fahuo::cli
