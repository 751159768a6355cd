#pragma once

// What the bench programs share: the folder they work in and how they sum up a series of times.
#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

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

}  // namespace fahuo::bench
