#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "storage/ical/ImportFindings.h"

#include <QList>
#include <expected>
#include <libical/ical.h>

// How the recurrence of a component of a calendar file maps onto items: a yearly rule an
// anniversary can hold, by the Gregorian or the Chinese calendar, or the dates of a series with
// an end.
namespace kelmo::ical {

// How a yearly rule fits an item that recurs every year on its day.
enum class YearlyFit {
    none,
    exact,
    // 29 February in a rule that other years show on 1 March or leave out; here it falls on
    // 28 February.
    leapDayMoved,
    // A lunar day 30 or a leap month that other years leave out or show later; here it falls on
    // the day before or in the ordinary month.
    lunarDayMoved,
};

// Every year on `start`'s month and day (RSCALE absent or GREGORIAN).
YearlyFit gregorianYearly(const icalrecurrencetype& rule, icaltimetype start);
// Every year on `start`'s lunar month and day (RSCALE=CHINESE, RFC 7529).
YearlyFit lunarYearly(const icalrecurrencetype& rule, const Day& start);

// Whether the rule ends, by a count or a last day.
bool hasEnd(const icalrecurrencetype& rule);

// The reason an endless rule that is no plain yearly one is left out.
CalendarImport::SkipReason reasonFor(const icalrecurrencetype& rule);

// What a series gives: its occurrences from `today` on, in order.
struct SeriesInput {
    icaltimetype start;
    // Null when the dates come from RDATE alone.
    const icalrecurrencetype* rule = nullptr;
    QList<icaltimetype> extraDates;
    QList<icaltimetype> exceptions;
    // Only the date of a time of day counts (an all-day series written with times).
    bool allDay = false;
};

// Beyond this many remaining occurrences a series is no list of single tasks.
inline constexpr qsizetype maxSeriesTasks = 100;

// The days of a series from `today` on; seriesEnded when none is left, tooManyOccurrences past
// maxSeriesTasks or once `budget` steps of the rule are used up (a budget for the whole file, so
// that a file of endless searches ends soon).
std::expected<QList<Day>, CalendarImport::SkipReason> remainingDays(const SeriesInput& series,
                                                                    const Day& today,
                                                                    const Calendar& calendar,
                                                                    qint64& budget);

// A date stays the day written; a time of day in a known zone, or in UTC, is the day it falls
// on here. A time without a zone (a "floating" time) is the same wall-clock time everywhere.
std::optional<Day> dayOf(icaltimetype time, const Calendar& calendar);

// libical keeps what a file says, 2015-55-75 included.
bool realTime(icaltimetype time);

} // namespace kelmo::ical
