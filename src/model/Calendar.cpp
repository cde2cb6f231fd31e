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
    QTimeZone zone = QTimeZone::systemTimeZone();
    // A zone name the system cannot resolve (a mistyped TZ, say) means UTC, as the C library
    // takes it; an invalid zone would turn every date into no date at all.
    if (!zone.isValid())
        zone = QTimeZone::utc();
    return Calendar(std::move(zone));
}

qint64 Calendar::offsetMSecs(qint64 utcMSecs) const {
    return qint64(m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::UTC))) * 1000;
}

std::optional<qint64> Calendar::instantMSecs(QDate date, QTime time) const {
    if (!date.isValid() || !time.isValid() || !m_zone.isValid())
        return std::nullopt;

    // A wall-clock time maps to an instant through the zone's offset at that instant. Around it
    // at most the offsets in force a day before and a day after apply; each gives a candidate
    // that is real when the zone agrees with the offset at that instant.
    const qint64 wall = wallClockMSecs(date, time);
    const qint64 before = offsetMSecs(wall - kMSecsPerDay);
    const qint64 after = offsetMSecs(wall + kMSecsPerDay);

    std::optional<qint64> found;
    for (qint64 offset : {before, after}) {
        const qint64 candidate = wall - offset;
        if (offsetMSecs(candidate) == offset && (!found || candidate < *found))
            found = candidate;
    }
    if (found)
        return found;

    // The time is skipped by a change of offset: the first existing time after it is the moment
    // of the change itself.
    if (m_zone.hasTransitions()) {
        const QTimeZone::OffsetData change = m_zone.nextTransition(
            QDateTime::fromMSecsSinceEpoch(wall - std::max(before, after), Qt::UTC));
        if (change.atUtc.isValid())
            return change.atUtc.toMSecsSinceEpoch();
    }
    const QDateTime resolved(date, time, m_zone);
    if (resolved.isValid())
        return resolved.toMSecsSinceEpoch();
    return std::nullopt;
}

std::optional<QDateTime> Calendar::startOfDay(QDate date) const {
    return instant(date, QTime(0, 0));
}

std::optional<QDateTime> Calendar::instant(QDate date, QTime time) const {
    const std::optional<qint64> msecs = instantMSecs(date, time);
    if (!msecs)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*msecs, m_zone);
}

QDate Calendar::dateOf(const QDateTime& instant) const {
    if (!instant.isValid() || !m_zone.isValid())
        return {};
    const qint64 msecs = instant.toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(msecs + offsetMSecs(msecs), Qt::UTC).date();
}

bool Calendar::contains(QDate date) const {
    if (!date.isValid() || !m_zone.isValid())
        return false;
    // Usually noon exists, and then so does the day; only near a change of offset is the full
    // answer needed.
    const qint64 noon = wallClockMSecs(date, QTime(12, 0));
    const qint64 offset = offsetMSecs(noon);
    if (offsetMSecs(noon - offset) == offset)
        return true;
    const std::optional<QDateTime> start = startOfDay(date);
    return start && dateOf(*start) == date;
}

std::optional<qint64> Calendar::localMSecs(QDate date, QTime time) const {
    const std::optional<qint64> msecs = instantMSecs(date, time);
    if (!msecs)
        return std::nullopt;
    return *msecs + offsetMSecs(*msecs);
}

} // namespace kelmo
