#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace fahuo {

// The gateway's time is China's (GMT+8, no daylight saving) whatever the computer's zone.
inline constexpr int kTopUtcOffsetSeconds = 8 * 3600;
// How far a call's timestamp may be from the gateway's clock, either way.
inline constexpr int kTopTimestampWindowSeconds = 10 * 60;

// "yyyy-MM-dd HH:mm:ss" of the moment in GMT+8. Give it a moment in UTC: a local time would be
// converted with the computer's zone data, which may be wrong (under Wine, or with TZ set).
QString TopTimestamp(const QDateTime& moment);

// The moment a timestamp text names, read as GMT+8; nothing for a text not in that form.
std::optional<QDateTime> ParseTopTimestamp(const QString& text);

}  // namespace fahuo
