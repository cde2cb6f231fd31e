#include "model/Calendar.h"

#include <QHash>
#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelmo {

namespace {

constexpr qint64 mSecsPerDay = 24 * 60 * 60 * 1000;
// 1970-01-01 as a Julian day.
constexpr qint64 epochJulianDay = 2440588;

// The local wall-clock time of `date` and `time` written as if it were UTC: the instant that
// an offset of zero would give. Subtracting a zone's offset from it gives a real instant.
qint64 wallClockMSecs(QDate date, QTime time) {
    return (date.toJulianDay() - epochJulianDay) * mSecsPerDay + time.msecsSinceStartOfDay();
}

} // namespace

// The instants at which a zone changes its offset, found a year at a time as they are asked
// for. Asking the zone for its offset costs microseconds (it works its rules out anew each
// time), and most days lie far from every change: this lets those days skip the question.
class Calendar::ZoneChanges {
public:
    explicit ZoneChanges(QTimeZone zone) : m_zone(std::move(zone)) {}

    // Whether the zone changes its offset between the two instants (milliseconds since the
    // epoch), which lie within three days of the year `year`.
    bool anyBetween(int year, qint64 from, qint64 to) {
        const std::vector<qint64>& changes = changesAround(year);
        const auto next = std::lower_bound(changes.begin(), changes.end(), from);
        return next != changes.end() && *next <= to;
    }

    // The one record of every zone in use, so that each year is worked out once per zone.
    static std::shared_ptr<ZoneChanges> of(const QTimeZone& zone) {
        static std::mutex mutex;
        static QHash<QByteArray, std::shared_ptr<ZoneChanges>> zones;
        const std::lock_guard lock(mutex);
        std::shared_ptr<ZoneChanges>& changes = zones[zone.id()];
        if (!changes)
            changes = std::make_shared<ZoneChanges>(zone);
        return changes;
    }

private:
    // The changes from three days before the year to three days after it. A year's list never
    // changes once it is made, and the map keeps its place.
    const std::vector<qint64>& changesAround(int year) {
        const std::lock_guard lock(m_mutex);
        auto found = m_years.find(year);
        if (found == m_years.end())
            found = m_years.emplace(year, transitionsAround(year)).first;
        return found->second;
    }

    std::vector<qint64> transitionsAround(int year) const {
        std::vector<qint64> changes;
        const QDateTime from = QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).addDays(-3);
        const QDateTime to = QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC).addDays(3);
        for (const QTimeZone::OffsetData& change : m_zone.transitions(from, to))
            changes.push_back(change.atUtc.toMSecsSinceEpoch());
        std::sort(changes.begin(), changes.end());
        return changes;
    }

    const QTimeZone m_zone;
    std::mutex m_mutex;
    std::unordered_map<int, std::vector<qint64>> m_years;
};

Calendar::Calendar(QTimeZone zone) : m_zone(std::move(zone)), m_changes(ZoneChanges::of(m_zone)) {}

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
    const qint64 before = offsetMSecs(wall - mSecsPerDay);
    const qint64 after = offsetMSecs(wall + mSecsPerDay);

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

bool Calendar::steadyAround(QDate date) const {
    // Every instant of the day, and of the checks below, lies within two days of its wall
    // clock: no zone is that far from UTC.
    const qint64 midnight = wallClockMSecs(date, QTime(0, 0));
    return !m_changes->anyBetween(date.year(), midnight - 2 * mSecsPerDay,
                                  midnight + 3 * mSecsPerDay);
}

bool Calendar::contains(QDate date) const {
    if (!date.isValid() || !m_zone.isValid())
        return false;
    if (steadyAround(date))
        return true;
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
    if (date.isValid() && time.isValid() && m_zone.isValid() && steadyAround(date))
        return wallClockMSecs(date, time);
    const std::optional<qint64> msecs = instantMSecs(date, time);
    if (!msecs)
        return std::nullopt;
    return *msecs + offsetMSecs(*msecs);
}

} // namespace kelmo
