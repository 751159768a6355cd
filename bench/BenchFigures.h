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
#include <functional>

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
