#pragma once

#include <QDateTime>

namespace kelmo {

// An absolute instant as seconds since 2001-01-01 00:00:00 UTC, the form the data file uses.
using Timestamp = double;

inline constexpr qint64 referenceDateUnixSeconds = 978307200;

Timestamp timestampFromDateTime(const QDateTime& instant);
QDateTime dateTimeFromTimestamp(Timestamp timestamp);
Timestamp currentTimestamp();

} // namespace kelmo
