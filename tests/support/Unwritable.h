#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace fahuo::test {

// Makes a file or a folder unwritable for this process until the object goes. Permissions do it
// for an ordinary user; root writes through them, so there the immutable attribute is set
// instead (chattr, on file systems that have it; not under Wine, which finds no chattr).
// Holds() tells whether writes really fail.
class Unwritable {
  public:
    explicit Unwritable(const QString& path) : path_(path), folder_(QFileInfo(path).isDir()) {
        QFile::setPermissions(path, folder_ ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                            : QFileDevice::ReadOwner);
        if (!Holds()) {
            Restore();
            immutable_ =
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        }
    }
    ~Unwritable() {
        if (immutable_)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
        else
            Restore();
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool Holds() const {
        if (folder_) {
            QFile probe(QDir(path_).filePath(QStringLiteral("write-probe")));
            if (!probe.open(QIODevice::WriteOnly))
                return true;
            probe.remove();
            return false;
        }
        QFile probe(path_);
        return !probe.open(QIODevice::ReadWrite);
    }

  private:
    void Restore() {
        QFile::setPermissions(path_,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  (folder_ ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
    }

    QString path_;
    bool folder_;
    bool immutable_ = false;
};

}  // namespace fahuo::test
