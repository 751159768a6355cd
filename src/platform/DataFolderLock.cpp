#include "platform/DataFolderLock.h"

#include <QDir>
#include <QSysInfo>

namespace fahuo {

QString DataFolderLock::FileName() {
    return QStringLiteral("fahuo.lock");
}

DataFolderLock::DataFolderLock(const QString& dataDir)
    : dataDir_(QDir(dataDir).absolutePath()),
      file_(std::make_unique<QLockFile>(QDir(dataDir_).filePath(FileName()))) {
    // A program delivers for days: only a holder that no longer runs makes the lock stale,
    // never its age.
    file_->setStaleLockTime(0);
}

DataFolderLock::~DataFolderLock() {
    if (held_)
        file_->unlock();
}

bool DataFolderLock::TryLock() {
    if (held_)
        return true;
    holder_ = {};
    heldElsewhere_ = false;
    const QString folder = QDir::toNativeSeparators(dataDir_);
    if (file_->tryLock(0)) {
        held_ = true;
        refusal_.clear();
        return true;
    }
    switch (file_->error()) {
        case QLockFile::LockFailedError: {
            heldElsewhere_ = true;
            QString host, program;
            qint64 pid = 0;
            if (!file_->getLockInfo(&pid, &host, &program)) {
                refusal_ = QStringLiteral(
                               "数据文件夹 %1 正由另一个程序使用（锁文件 %2 读不出是哪个程序）。"
                               "同一个数据文件夹只能由一个程序发货，请先关掉它再试。")
                               .arg(folder, FileName());
                break;
            }
            holder_ = {program, pid, host};
            refusal_ = QStringLiteral(
                           "数据文件夹 %1 正由另一个程序使用：%2（进程号 %3，电脑 %4）。"
                           "同一个数据文件夹只能由一个程序发货，请先关掉它再试。")
                           .arg(folder, program.isEmpty() ? QStringLiteral("未知程序") : program)
                           .arg(pid)
                           .arg(host);
            // Whether a program on another machine still runs cannot be seen from here.
            if (!host.isEmpty() &&
                host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
                refusal_ +=
                    QStringLiteral("它在另一台电脑上；如果那边已经不在运行，请删除 %1 后再试。")
                        .arg(QDir::toNativeSeparators(QDir(dataDir_).filePath(FileName())));
            break;
        }
        case QLockFile::PermissionError:
            refusal_ = QStringLiteral(
                           "数据文件夹 %1 里建不了锁文件 %2（没有写入权限）。为免两个程序同时发货，"
                           "本程序不写数据库。")
                           .arg(folder, FileName());
            break;
        default:
            refusal_ =
                QStringLiteral(
                    "数据文件夹 %1 的锁文件 %2 无法建立。为免两个程序同时发货，本程序不写数据库。")
                    .arg(folder, FileName());
            break;
    }
    return false;
}

}  // namespace fahuo
