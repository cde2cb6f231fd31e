#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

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

private:
    QTimeZone m_zone;
};

} // namespace kelmo
