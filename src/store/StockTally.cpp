#include "store/StockTally.h"

namespace fahuo {

QString StockTally::KeyOf(const QString& table, const QString& product, const QString& period) {
    return table + QChar(0) + product + QChar(0) + period;
}

std::optional<qint64> StockTally::Known(const QString& table, const QString& product,
                                        const QString& period) const {
    const auto it = counts_.constFind(KeyOf(table, product, period));
    if (it == counts_.cend())
        return std::nullopt;
    return *it;
}

void StockTally::Counted(const QString& table, const QString& product, const QString& period,
                         qint64 unused) {
    counts_.insert(KeyOf(table, product, period), unused);
}

void StockTally::Change(const QString& table, const QString& product, const QString& period,
                        qint64 delta) {
    pending_[KeyOf(table, product, period)] += delta;
}

void StockTally::Committed() {
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
        // A line nobody has read yet is counted when it is first read.
        if (const auto known = counts_.find(it.key()); known != counts_.end())
            *known = std::max<qint64>(0, *known + it.value());
    }
    pending_.clear();
}

void StockTally::Forget() {
    lines_.reset();
    counts_.clear();
    pending_.clear();
}

bool StockTally::SameVersion(qint64 dataVersion) {
    if (dataVersion == dataVersion_)
        return true;
    Forget();
    dataVersion_ = dataVersion;
    return false;
}

}  // namespace fahuo
