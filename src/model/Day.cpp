/*
 * Converts a Day to and from instants and dates in a Calendar, formats its key and hashes it.
 * date() refuses days a zone skips; fromInstant falls back to 1970-01-01 when the calendar cannot
 * date the instant.
 */
#include "model/Day.h"

namespace kelmo {

Day Day::fromInstant(const QDateTime& instant, const Calendar& calendar) {
    const QDate date = calendar.dateOf(instant);
    if (!date.isValid())
        return Day(1970, 1, 1);
    return Day(date.year(), date.month(), date.day());
}

Day Day::today(const Calendar& calendar) {
    return fromInstant(QDateTime::currentDateTimeUtc(), calendar);
}

std::optional<QDate> Day::gregorianDate() const {
    // The range checks come before the qint64 fields are narrowed to int, where a year of
    // 4294969320 would otherwise turn into 2024.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate date{int(year), int(month), int(day)};
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> Day::date(const Calendar& calendar) const {
    const std::optional<QDate> gregorian = gregorianDate();
    if (!gregorian)
        return std::nullopt;
    const std::optional<QDateTime> start = calendar.startOfDay(*gregorian);
    // A zone can skip a whole day; its start then falls on the next one.
    if (!start || calendar.dateOf(*start) != *gregorian)
        return std::nullopt;
    return start;
}

QString Day::key() const {
    // Year 5, month 3, day 7 gives "0005-03-07"; fields wider than the padding are written in
    // full.
    return QString::asprintf("%04lld-%02lld-%02lld", static_cast<long long>(year),
                             static_cast<long long>(month), static_cast<long long>(day));
}

size_t qHash(const Day& day, size_t seed) noexcept {
    return qHashMulti(seed, day.year, day.month, day.day);
}

} // namespace kelmo
