#include "model/Calendar.h"

#include <algorithm>
#include <utility>

namespace kelmo {

namespace {

constexpr qint64 kMSecsPerDay = 24 * 60 * 60 * 1000;

// The local wall-clock time of `date` and `time` written as if it were UTC: the instant that
// an offset of zero would give. Subtracting a zone's offset from it gives a real instant.
qint64 wallClockMSecs(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

Calendar::Calendar(QTimeZone zone) : m_zone(std::move(zone)) {}

Calendar Calendar::current() {
    return Calendar(QTimeZone::systemTimeZone());
}

std::optional<QDateTime> Calendar::startOfDay(QDate date) const {
    return instant(date, QTime(0, 0));
}

std::optional<QDateTime> Calendar::instant(QDate date, QTime time) const {
    if (!date.isValid() || !time.isValid() || !m_zone.isValid())
        return std::nullopt;

    // A wall-clock time maps to an instant through the zone's offset at that instant. Around it
    // at most the offsets in force a day before and a day after apply; each gives a candidate
    // that is real when the zone agrees with the offset at that instant.
    const qint64 wall = wallClockMSecs(date, time);
    auto offsetAt = [this](qint64 msecs) {
        return qint64(m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC))) * 1000;
    };
    const qint64 before = offsetAt(wall - kMSecsPerDay);
    const qint64 after = offsetAt(wall + kMSecsPerDay);

    std::optional<qint64> found;
    for (qint64 offset : {before, after}) {
        const qint64 candidate = wall - offset;
        if (offsetAt(candidate) == offset && (!found || candidate < *found))
            found = candidate;
    }
    if (found)
        return QDateTime::fromMSecsSinceEpoch(*found, m_zone);

    // The time is skipped by a change of offset: the first existing time after it is the moment
    // of the change itself.
    if (m_zone.hasTransitions()) {
        const QTimeZone::OffsetData change = m_zone.nextTransition(
            QDateTime::fromMSecsSinceEpoch(wall - std::max(before, after), Qt::UTC));
        if (change.atUtc.isValid())
            return change.atUtc.toTimeZone(m_zone);
    }
    const QDateTime resolved(date, time, m_zone);
    if (resolved.isValid())
        return resolved;
    return std::nullopt;
}

QDate Calendar::dateOf(const QDateTime& instant) const {
    if (!instant.isValid() || !m_zone.isValid())
        return {};
    const qint64 msecs = instant.toMSecsSinceEpoch();
    const qint64 offset = qint64(m_zone.offsetFromUtc(instant)) * 1000;
    return QDateTime::fromMSecsSinceEpoch(msecs + offset, Qt::UTC).date();
}

} // namespace kelmo
