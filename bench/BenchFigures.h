#pragma once

// What the bench programs share: the folder they work in and how they sum up a series of times.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "store/LocalStore.h"
#include "store/StoreSchema.h"

namespace fahuo::bench {

// The value of an option, or fallback when it is not given.
inline QString Option(const QStringList& args, const QString& name, const QString& fallback = {}) {
    const qsizetype at = args.indexOf(name);
    return at > 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

inline int IntOption(const QStringList& args, const QString& name, int fallback) {
    bool ok = false;
    const int value = Option(args, name).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// --dir DIR keeps the files there; otherwise they go to a temporary folder removed at the end.
class WorkFolder {
  public:
    explicit WorkFolder(const QStringList& args) {
        const QString kept = Option(args, QStringLiteral("--dir"));
        path_ = kept.isEmpty() ? temp_.path() : QDir(kept).absolutePath();
        QDir().mkpath(path_);
    }
    QString path() const { return path_; }
    QString Sub(const QString& name) const {
        const QString sub = QDir(path_).filePath(name);
        QDir().mkpath(sub);
        return sub;
    }

  private:
    QTemporaryDir temp_;
    QString path_;
};

inline double MsSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Milliseconds of one series: the median and the 90th percentile (nearest rank).
struct Spread {
    double median = 0;
    double p90 = 0;
};

inline Spread SpreadOf(QList<double> ms) {
    if (ms.isEmpty())
        return {};
    std::sort(ms.begin(), ms.end());
    auto rank = [&ms](double p) {
        const qsizetype at = qsizetype(std::ceil(p * double(ms.size()))) - 1;
        return ms[std::clamp<qsizetype>(at, 0, ms.size() - 1)];
    };
    return {rank(0.5), rank(0.9)};
}

// What one flush to disk costs now in the store's folder: a 4 KiB write and fsync, 20 times. On
// a shared virtual disk this changes from minute to minute, and every commit pays it several
// times, so each comparison prints it beside its figures.
inline Spread FlushCost(const QString& folder) {
    const QByteArray path = QDir(folder).filePath(QStringLiteral("flush-probe")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return {-1, -1};
    const QByteArray page(4096, 'x');
    QList<double> ms;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        if (::pwrite(fd, page.constData(), page.size(), 0) != page.size() || ::fsync(fd) != 0)
            break;
        ms.append(MsSince(t));
    }
    ::close(fd);
    ::unlink(path.constData());
    return SpreadOf(ms);
}

// CPU time of this process (all its threads) in milliseconds.
inline double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// CPU time of the calling thread in milliseconds: the window's work runs on the main thread.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// What one piece of work cost: wall time, CPU time and, for another program, its peak resident
// memory.
struct Spent {
    double wallMs = 0;
    double cpuMs = 0;
    long peakKb = 0;
    bool ok = true;
};

// Times work done in this process.
template <typename Work>
Spent Measure(Work work) {
    QElapsedTimer t;
    const double cpu = ProcessCpuMs();
    t.start();
    work();
    return {MsSince(t), ProcessCpuMs() - cpu, 0, true};
}

// Runs another program with its input from a file and its output to a file, and measures it:
// wall time from the start to its end, its CPU time and its peak resident memory as the kernel
// counted them.
inline Spent RunProgram(const QString& program, const QStringList& arguments,
                        const QString& inputPath, const QString& outputPath) {
    QList<QByteArray> argv{program.toLocal8Bit()};
    for (const QString& a : arguments)
        argv.append(a.toLocal8Bit());
    QList<char*> pointers;
    for (QByteArray& a : argv)
        pointers.append(a.data());
    pointers.append(nullptr);
    const QByteArray in =
        (inputPath.isEmpty() ? QStringLiteral("/dev/null") : inputPath).toLocal8Bit();
    const QByteArray out = outputPath.toLocal8Bit();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, in.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    Spent cost;
    if (posix_spawnp(&pid, argv.first().constData(), &files, nullptr, pointers.data(), environ) !=
        0) {
        posix_spawn_file_actions_destroy(&files);
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        cost.ok = false;
        return cost;
    }
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    cost.wallMs = MsSince(t);
    cost.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    cost.peakKb = usage.ru_maxrss;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!cost.ok)
        std::fprintf(stderr, "%s ended with status %d\n", qPrintable(program), status);
    return cost;
}

// The ratios of one job over its rounds (the program's figure over the shell's), printed with
// their smallest and largest.
class Ratios {
  public:
    void Add(const Spent& program, const Spent& shell) {
        wall_.append(program.wallMs / shell.wallMs);
        cpu_.append(program.cpuMs / std::max(shell.cpuMs, 0.001));
    }
    // "1.02–1.31", or the one value.
    static QString Range(const QList<double>& values) {
        if (values.isEmpty())
            return QStringLiteral("-");
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("%1–%2").arg(*lo, 0, 'f', 2).arg(*hi, 0, 'f', 2);
    }
    void Print(const char* what, double target) const {
        std::printf("  %s: ratio %s over %lld rounds (target <= %.1f); CPU time ratio %s\n", what,
                    qPrintable(Range(wall_)), qlonglong(wall_.size()), target,
                    qPrintable(Range(cpu_)));
        std::fflush(stdout);
    }
    double WorstWall() const { return *std::max_element(wall_.begin(), wall_.end()); }

  private:
    QList<double> wall_, cpu_;
};

inline void PrintRound(int round, const Spent& program, const Spent& shell) {
    std::printf(
        "    round %d: Fahuo %8.1f ms (CPU %7.1f)   sqlite3 %8.1f ms (CPU %7.1f)   ratio %.2f\n",
        round, program.wallMs, program.cpuMs, shell.wallMs, shell.cpuMs,
        program.wallMs / shell.wallMs);
    std::fflush(stdout);
}

// n unused count keys in one transaction; the i-th (from 1) belongs to productOf(i).
inline StoreResult FillCountKeys(LocalStore& store, int n,
                                 const std::function<QString(int)>& productOf) {
    int i = 0;
    return store.InsertRows(
        table::kCountKeys, {QStringLiteral("产品"), QStringLiteral("卡密"), QStringLiteral("使用")},
        [&](QStringList* row) {
            if (i >= n)
                return false;
            ++i;
            *row = {productOf(i),
                    QStringLiteral("28310%1----pw%2").arg(i, 7, 10, QLatin1Char('0')).arg(i),
                    kUnused};
            return true;
        });
}

}  // namespace fahuo::bench
