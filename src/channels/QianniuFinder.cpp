#include "channels/QianniuFinder.h"

#include <QThread>
#include <condition_variable>
#include <mutex>

#include "text/TextRules.h"

namespace fahuo {
namespace {

const QString kCommandName = QStringLiteral("WWcmd.exe");
const QString kFoundCaption = QStringLiteral("本电脑已经安装千牛，保持打开！");
const QString kNotFoundMessage = QStringLiteral("电脑中根本没有安装千牛，下载按默认路径安装吧！");

}  // namespace

struct QianniuFinder::Walk {
    enum class Answer { None, GoOn, Accept };

    std::mutex mutex;
    std::condition_variable answered;
    // Null once the finder has stopped or is gone; queued calls are posted under the mutex, so
    // the finder cannot go away in the middle of a post.
    QianniuFinder* finder = nullptr;
    Answer answer = Answer::None;
    std::atomic_bool stop{false};
    std::atomic_bool running{true};

    // On the walk's thread: hands a find to the window's thread and waits for its answer.
    SearchNext Ask(const QString& path) {
        std::unique_lock lock(mutex);
        if (!finder)
            return SearchNext::Stop;
        answer = Answer::None;
        QMetaObject::invokeMethod(
            finder, [f = finder, path] { f->Met(path); }, Qt::QueuedConnection);
        answered.wait(lock, [this] { return answer != Answer::None || !finder; });
        return finder && answer == Answer::GoOn ? SearchNext::GoOn : SearchNext::Stop;
    }

    // On the window's thread.
    void Reply(bool accept) {
        {
            std::lock_guard lock(mutex);
            answer = accept ? Answer::Accept : Answer::GoOn;
        }
        answered.notify_all();
    }

    void Report(bool accepted) {
        std::lock_guard lock(mutex);
        if (finder)
            QMetaObject::invokeMethod(
                finder, [f = finder, accepted] { f->Ended(accepted); }, Qt::QueuedConnection);
    }
};

QianniuFinder::QianniuFinder(Controls& controls, UserDialogs& dialogs, QObject* parent)
    : QObject(parent), controls_(controls), dialogs_(dialogs) {}

QianniuFinder::~QianniuFinder() {
    Stop();
}

bool QianniuFinder::IsRunning() const {
    return walk_ && walk_->running.load();
}

void QianniuFinder::Start(const QStringList& roots, const QStringList& doNotEnter,
                          FolderLister list) {
    if (walk_)
        return;
    walk_ = std::make_shared<Walk>();
    walk_->finder = this;
    // The thread holds the shared part and copies only; it is never waited for. Qt deletes it
    // once it has ended, so it is never destroyed while it runs.
    QThread* thread = QThread::create([walk = walk_, roots, doNotEnter, list = std::move(list)] {
        SearchOptions options;
        options.stop = &walk->stop;
        options.doNotEnter = doNotEnter;
        options.list = list;
        bool accepted = false;
        for (const QString& root : roots) {
            SearchFiles(
                root, kCommandName,
                [&](const QString& folder, const QString& file) {
                    const SearchNext next = walk->Ask(folder + file);
                    accepted = next == SearchNext::Stop && !walk->stop.load();
                    return next;
                },
                options);
            if (accepted || walk->stop.load())
                break;
        }
        if (!walk->stop.load())
            walk->Report(accepted);
        walk->running.store(false);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
}

void QianniuFinder::Stop() {
    if (!walk_)
        return;
    walk_->stop.store(true);
    {
        std::lock_guard lock(walk_->mutex);
        walk_->finder = nullptr;
    }
    walk_->answered.notify_all();
}

void QianniuFinder::Met(const QString& path) {
    // A find posted just before Stop.
    if (walk_->stop.load())
        return;
    wwcmdPath_ = path;
    // Read now, so what the seller typed meanwhile counts.
    const bool accept =
        path.contains(Trim(controls_.Text(QStringLiteral("编辑框_wwcmd"))), Qt::CaseInsensitive);
    if (accept)
        controls_.SetText(QStringLiteral("分组框_wwcmd"), kFoundCaption);
    walk_->Reply(accept);
}

void QianniuFinder::Ended(bool accepted) {
    if (walk_->stop.load())
        return;
    if (!accepted)
        dialogs_.ShowNotice(kNotFoundMessage);
    emit Finished();
}

}  // namespace fahuo
