#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace fahuo {

// Who holds a data folder: the program's name, its process id and the machine it runs on.
struct FolderHolder {
    QString program;
    qint64 pid = 0;
    QString host;
};

// One program per data folder: the window and every command that writes the store hold this
// lock for as long as they run, so two of them never deliver the same order. The lock is a file
// in the folder naming the holder; a file left by a program that was killed or crashed on this
// machine is taken over, one of a program still running never is, however old.
class DataFolderLock {
  public:
    static QString FileName();  // "fahuo.lock"

    explicit DataFolderLock(const QString& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock without waiting; true when this program holds it now.
    bool TryLock();
    bool Held() const { return held_; }
    // TryLock failed because another program holds the folder (not because the lock file could
    // not be made, as in a folder that cannot be written).
    bool HeldElsewhere() const { return heldElsewhere_; }
    // The program that held the lock when TryLock failed, as far as its file says.
    const FolderHolder& Holder() const { return holder_; }
    // Why TryLock failed, in the seller's words: who holds the folder, or that the lock file
    // cannot be written there. Empty while the lock is held.
    QString Refusal() const { return refusal_; }

  private:
    QString dataDir_;
    std::unique_ptr<QLockFile> file_;
    FolderHolder holder_;
    QString refusal_;
    bool held_ = false;
    bool heldElsewhere_ = false;
};

}  // namespace fahuo
