#pragma once

#include "model/Calendar.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <compare>
#include <functional>
#include <optional>

namespace kelmo {

// A calendar day without a time of day. Construction validates nothing: 2023-02-30 can exist;
// `date()` tells whether it names a real date.
struct Day {
    qint64 year = 1970;
    qint64 month = 1;
    qint64 day = 1;

    constexpr Day() = default;
    constexpr Day(qint64 year, qint64 month, qint64 day) : year(year), month(month), day(day) {}

    // The day that contains `instant` in `calendar`.
    static Day fromInstant(const QDateTime& instant, const Calendar& calendar);
    // The day that contains the present moment.
    static Day today(const Calendar& calendar);

    // The instant at which the day begins in `calendar`, or nothing when it is not a real date.
    std::optional<QDateTime> date(const Calendar& calendar) const;
    // The same check without a time zone: a real Gregorian date with year 1 to 9999.
    std::optional<QDate> gregorianDate() const;

    // "%04d-%02d-%02d".
    QString key() const;

    friend constexpr bool operator==(const Day&, const Day&) = default;
    friend constexpr std::strong_ordering operator<=>(const Day&, const Day&) = default;
};

size_t qHash(const Day& day, size_t seed = 0) noexcept;

} // namespace kelmo

template <> struct std::hash<kelmo::Day> {
    size_t operator()(const kelmo::Day& d) const noexcept { return kelmo::qHash(d); }
};
