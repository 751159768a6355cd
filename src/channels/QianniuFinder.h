#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "channels/SearchFiles.h"
#include "platform/Controls.h"
#include "platform/UserDialogs.h"

namespace fahuo {

// Looks through the drives for the Qianniu command program WWcmd.exe on a thread of its own.
// Every WWcmd.exe met becomes WwcmdPath (the last one stays); the first whose path contains the
// text 编辑框_wwcmd holds at that moment (letter case not counting; an empty text accepts any)
// ends the search and sets the caption of 分组框_wwcmd. When nothing was accepted the seller is
// told once at the end, by a notice that holds nothing up.
// The walk never touches the window: each find is handed to the window's thread, which reads
// the setting and answers; the walk waits for that answer.
class QianniuFinder : public QObject {
    Q_OBJECT
  public:
    QianniuFinder(Controls& controls, UserDialogs& dialogs, QObject* parent = nullptr);
    // Stops the walk without waiting for it.
    ~QianniuFinder() override;

    // Starts the walk over the roots. Once per finder: a second call does nothing.
    void Start(const QStringList& roots, const QStringList& doNotEnter,
               FolderLister list = ListFolder);
    // Tells the walk to end and returns at once: a folder being listed (a hung network share)
    // may hold the walk's thread, never the caller. From then on nothing of the walk reaches
    // this finder or the window; its thread ends by itself at its next entry.
    void Stop();
    // True until the walk's thread has ended, even after Stop.
    bool IsRunning() const;

    QString WwcmdPath() const { return wwcmdPath_; }

    struct Walk;  // what the finder and its thread share

  signals:
    // The walk has ended by itself: found, or searched everything (not after Stop).
    void Finished();

  private:
    void Met(const QString& path);
    void Ended(bool accepted);

    Controls& controls_;
    UserDialogs& dialogs_;
    QString wwcmdPath_;
    std::shared_ptr<Walk> walk_;
};

}  // namespace fahuo
