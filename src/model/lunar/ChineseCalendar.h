#pragma once

#include "model/Day.h"

#include <optional>

namespace kelmo {

// A date of the Chinese calendar (农历). `year` is the Gregorian year in which its 正月 begins;
// `month` runs from 1 (正月) to 12 (腊月); a leap month carries the number of the month before
// it and `leap` set.
struct LunarDate {
    int year = 0;
    int month = 1;
    bool leap = false;
    int day = 1;

    friend constexpr bool operator==(const LunarDate&, const LunarDate&) = default;
};

// The 24 solar terms in the order of a Gregorian year: 小寒 (about 5 January) first, 冬至 last.
enum class SolarTerm {
    minorCold,
    majorCold,
    springBegins,
    rainWater,
    insectsAwaken,
    springEquinox,
    clearAndBright,
    grainRain,
    summerBegins,
    grainBuds,
    grainInEar,
    summerSolstice,
    minorHeat,
    majorHeat,
    autumnBegins,
    heatEnds,
    whiteDew,
    autumnEquinox,
    coldDew,
    frostDescends,
    winterBegins,
    minorSnow,
    majorSnow,
    winterSolstice,
};

// The official Chinese calendar from a table of the lunar years 1900 to 2100, computed from an
// ephemeris (scripts/generate-chinese-calendar.py): days in China Standard Time, months from
// new moon to new moon, leap months by the principal terms. Every function is pure, cheap (a few
// table look-ups) and safe on any thread. Outside the table there is no answer.
namespace ChineseCalendar {

// The first and the last Gregorian day the table covers (1900-01-31, 2101-01-28).
Day firstDay();
Day lastDay();

// The lunar date of a real Gregorian day, or nothing outside the table or for no real date.
std::optional<LunarDate> fromGregorian(const Day& day);
// The Gregorian day of a lunar date, or nothing when the date does not exist (a leap month the
// year does not have, a 30th in a month of 29 days) or lies outside the table.
std::optional<Day> toGregorian(const LunarDate& date);

// The leap month of a lunar year (1 to 12), or 0 when it has none or lies outside the table.
int leapMonth(int year);
// The number of days (29 or 30) of a month, or 0 when that month does not exist.
int monthLength(int year, int month, bool leap);

// The solar term that falls on a Gregorian day in China Standard Time, if any (years 1900 to
// 2100).
std::optional<SolarTerm> solarTerm(const Day& day);

} // namespace ChineseCalendar

} // namespace kelmo
