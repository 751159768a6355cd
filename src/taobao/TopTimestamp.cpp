#include "taobao/TopTimestamp.h"

namespace fahuo {

QString TopTimestamp(const QDateTime& moment) {
    return moment.toOffsetFromUtc(kTopUtcOffsetSeconds)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> ParseTopTimestamp(const QString& text) {
    // Date and time apart: read as one local time, an hour the computer's zone skips would be lost.
    if (text.size() != 19 || text[10] != QLatin1Char(' '))
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, kTopUtcOffsetSeconds);
}

}  // namespace fahuo
