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
    if (!args.ParseKnown(argv, {QStringLiteral("--data-dir"), QStringLiteral("--to")}, {}, &error))
        return Fail(error);
    const QString to = args.Value(QStringLiteral("--to"));
    if (to.isEmpty())
        return Fail(QStringLiteral("backup 要用 --to 文件 说明备份写到哪里"));
    const QString path = QDir(DataDir(args)).absoluteFilePath(LocalStore::FileName());
    LocalStore store;
    if (!QFileInfo::exists(path) || !store.OpenExisting(path))
        return Fail(QStringLiteral("%1 没有能用的数据库：%2").arg(path, store.LastError()));
    const StoreResult copied = BackupStore(store, to, [] {});
    if (!copied)
        return Fail(QStringLiteral("%1 备份失败：%2").arg(path, copied.error));
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath())));
    return 0;
}

const bool registered = RegisterCommand(
    {QStringLiteral("backup"),
     QStringLiteral("backup [--data-dir 文件夹] --to 文件\n"
                    "      把数据库完整地备份成一个文件（发货进行中也一致），不覆盖已有的文件"),
     RunBackup});

}  // namespace
}  // namespace fahuo::cli
