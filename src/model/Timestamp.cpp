/*
 * Converts between QDateTime and Timestamp by moving the epoch to the reference second, so Unix
 * second 978307200 becomes 0.
 */
#include "model/Timestamp.h"

#include <cmath>

namespace kelmo {

Timestamp timestampFromDateTime(const QDateTime& instant) {
    return double(instant.toMSecsSinceEpoch()) / 1000.0 - double(referenceDateUnixSeconds);
}

QDateTime dateTimeFromTimestamp(Timestamp timestamp) {
    // Rounding to whole milliseconds, rather than truncating, keeps floating-point error in the
    // product from dropping one millisecond.
    const double ms = std::round((timestamp + double(referenceDateUnixSeconds)) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

Timestamp currentTimestamp() {
    return timestampFromDateTime(QDateTime::currentDateTimeUtc());
}

} // namespace kelmo
