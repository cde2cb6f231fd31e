#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <memory>
#include <optional>

namespace kelmo {

// The Gregorian calendar in one time zone. Every date operation takes one; the default is
// `Calendar::current()`, read from the system at the moment of the call, so that a change of
// the system zone while the program runs is picked up by the next operation.
class Calendar {
public:
    explicit Calendar(QTimeZone zone);

    static Calendar current();

    const QTimeZone& timeZone() const { return m_zone; }

    // The first instant of `date` in this calendar's zone (midnight, or the first existing
    // time when midnight is skipped by a zone change); nothing for an invalid date.
    std::optional<QDateTime> startOfDay(QDate date) const;
    // The instant of `time` on `date`; when that time is skipped the next existing time,
    // when it exists twice the first one.
    std::optional<QDateTime> instant(QDate date, QTime time) const;
    // The calendar date that contains `instant` in this calendar's zone.
    QDate dateOf(const QDateTime& instant) const;

    // Whether `date` is a real date that this zone does not skip; the same answer as
    // `dateOf(*startOfDay(date)) == date`, but cheaper.
    bool contains(QDate date) const;
    // The local wall-clock time of `instant(date, time)` as milliseconds since 1970-01-01T00:00
    // of the same wall clock; nothing for an invalid date. Cheaper than building a QDateTime.
    std::optional<qint64> localMSecs(QDate date, QTime time) const;

    friend bool operator==(const Calendar& a, const Calendar& b) { return a.m_zone == b.m_zone; }

private:
    class ZoneChanges;

    // The zone's offset from UTC at an instant, in milliseconds.
    qint64 offsetMSecs(qint64 utcMSecs) const;
    // `instant()` as milliseconds since the epoch.
    std::optional<qint64> instantMSecs(QDate date, QTime time) const;
    // Whether the zone keeps one offset from two days before `date` to two days after it, so
    // that every time of that day exists once and the wall clock alone answers.
    bool steadyAround(QDate date) const;

    QTimeZone m_zone;
    // When the zone changes its offset; shared by every calendar of the same zone.
    std::shared_ptr<ZoneChanges> m_changes;
};

} // namespace kelmo
