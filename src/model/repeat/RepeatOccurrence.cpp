/*
 * Works out when a repeat rule next fires and whether it fires on a given day, in the Gregorian or
 * the Chinese calendar. nextOccurrence and occursOn both turn away rules that followable rejects.
 * Lunar month and year rules go to helpers that count months through one lunar-month ordinal built
 * from ChineseCalendar. All other rules go to helpers working on Julian day numbers (days, weeks)
 * or month indices (months, years). Each next* helper searches from max(from, start), tries at
 * most two steps of the series and passes its result through ended, so `until` and
 * lastGregorianDay cut the series off, while each *On helper tests the same rule directly.
 */
#include "model/repeat/RepeatOccurrence.h"

#include "model/lunar/ChineseCalendar.h"
#include "model/lunar/LunarRecurrence.h"
#include "model/repeat/WorkingDays.h"

#include <algorithm>
#include <array>

namespace kelmo::Repeat {

namespace {

// No series runs past this day: withinEnd rejects later days and nextMonthly stops at its month.
constexpr Day lastGregorianDay{9999, 12, 31};

// Nothing when the day has no Gregorian date.
std::optional<qint64> julianDay(const Day& day) {
    const std::optional<QDate> date = day.gregorianDate();
    if (!date)
        return std::nullopt;
    return date->toJulianDay();
}

Day dayOfJulian(qint64 julian) {
    const QDate date = QDate::fromJulianDay(julian);
    return Day(date.year(), date.month(), date.day());
}

// Julian day numbers count Monday as 0 modulo 7.
qint64 mondayOf(qint64 julian) {
    // Subtracting the remainder goes back to the Monday of the same week: a Thursday, JD % 7 == 3,
    // goes back 3 days.
    return julian - julian % 7;
}

int weekdayOf(qint64 julian) {
    // 1 for Monday through 7 for Sunday, the numbering passed to weekdayBit.
    return int(julian % 7) + 1;
}

// The smallest multiple of `every` that is at least `count` (count >= 0).
qint64 roundUp(qint64 count, qint64 every) {
    // roundUp(5, 3) is 6, roundUp(6, 3) is 6 and roundUp(0, 3) is 0.
    return (count + every - 1) / every * every;
}

bool withinEnd(const RepeatRule& rule, const Day& day) {
    // `until` is inclusive.
    return day <= lastGregorianDay && (!rule.until || day <= *rule.until);
}

std::optional<Day> ended(const RepeatRule& rule, const Day& candidate) {
    if (!withinEnd(rule, candidate))
        return std::nullopt;
    return candidate;
}

// --- Days and weeks: the same in either calendar -------------------------------------------

std::optional<Day> nextDaily(const RepeatRule& rule, qint64 start, qint64 from) {
    // First series day not before `from`: start 100, from 105, every 3 gives 100 + roundUp(5, 3) =
    // 106; max keeps the offset non-negative when `from` is earlier.
    qint64 candidate = start + roundUp(std::max(from, start) - start, rule.every);
    if (rule.workdays) {
        // The longest run of days off in a year is well under this.
        for (int tried = 0; tried < 64 && !isWorkingDay(dayOfJulian(candidate)); ++tried)
            ++candidate;
        // The workday search moves one day at a time; after 64 days with no working day the series
        // gives nothing.
        if (!isWorkingDay(dayOfJulian(candidate)))
            return std::nullopt;
    }
    return ended(rule, dayOfJulian(candidate));
}

bool dailyOn(const RepeatRule& rule, qint64 start, qint64 day, const Day& asDay) {
    // `asDay` is `day` as a Day, so isWorkingDay needs no conversion back from the Julian number.
    return (day - start) % rule.every == 0 && (!rule.workdays || isWorkingDay(asDay));
}

std::optional<Day> nextWeekly(const RepeatRule& rule, qint64 start, qint64 from) {
    // A bit mask tested with weekdayBit; an empty one can never match.
    const quint8 weekdays = effectiveWeekdays(rule);
    if (weekdays == 0)
        return std::nullopt;
    // Weeks are counted from the Monday of the start's week.
    const qint64 firstMonday = mondayOf(start);
    qint64 at = std::max(from, start);
    // at's week offset rounded up to a week of the series: start in week 0, every 2 and `at` in
    // week 3 give week 4.
    qint64 week = roundUp((mondayOf(at) - firstMonday) / 7, rule.every);
    // When that series week lies after at's own week, the search begins on its Monday rather than
    // mid-week.
    if (firstMonday + week * 7 > at)
        at = firstMonday + week * 7;
    // The week of `at` may have none left; the next week of the series has one.
    for (int round = 0; round < 2; ++round) {
        const qint64 sunday = firstMonday + week * 7 + 6;
        for (qint64 day = at; day <= sunday; ++day) {
            if (weekdays & weekdayBit(weekdayOf(day)))
                return ended(rule, dayOfJulian(day));
        }
        // The second round starts on a Monday and scans a full week, so every weekday in the mask
        // is reached there.
        week += rule.every;
        at = firstMonday + week * 7;
    }
    return std::nullopt;
}

bool weeklyOn(const RepeatRule& rule, qint64 start, qint64 day) {
    // A day before the start would give a negative week; occursOn rules that out first.
    const qint64 week = (mondayOf(day) - mondayOf(start)) / 7;
    return week % rule.every == 0 && (effectiveWeekdays(rule) & weekdayBit(weekdayOf(day)));
}

// --- Gregorian months and years ------------------------------------------------------------

qint64 monthIndex(const Day& day) {
    // March 2024 is 2024 * 12 + 2 = 24290.
    return day.year * 12 + day.month - 1;
}

// The day of the month `index` on which a series anchored on `anchor` falls.
Day anchoredIn(qint64 index, qint64 anchor) {
    const qint64 year = index / 12;
    const qint64 month = index % 12 + 1;
    // Day 1 exists in every month, so this yields the real month length.
    const qint64 length = QDate(int(year), int(month), 1).daysInMonth();
    // Anchor 31 in February 2023 gives the 28th.
    return Day(year, month, std::min(anchor, length));
}

std::optional<Day> nextMonthly(const RepeatRule& rule, qint64 step, const Day& from) {
    const Day at = std::max(from, rule.start);
    const qint64 first = monthIndex(rule.start);
    // k covers at most two steps: the first series month not before at's month, and the next one
    // for when the anchored day in at's month has passed. Start 10 January, step 1, from 15 March:
    // 10 March is too early, so 10 April is returned.
    for (qint64 k = roundUp(monthIndex(at) - first, step); k <= monthIndex(at) - first + step;
         k += step) {
        // Keeps the series within the month of lastGregorianDay.
        if (first + k > monthIndex(lastGregorianDay))
            return std::nullopt;
        const Day candidate = anchoredIn(first + k, rule.start.day);
        if (candidate >= at)
            return ended(rule, candidate);
    }
    return std::nullopt;
}

bool monthlyOn(const RepeatRule& rule, qint64 step, const Day& day) {
    const qint64 months = monthIndex(day) - monthIndex(rule.start);
    // The day must be the clamped anchor of its own month, so a series on the 31st matches 30
    // April but not 29 April.
    return months % step == 0 && anchoredIn(monthIndex(day), rule.start.day) == day;
}

// --- Lunar months and years ----------------------------------------------------------------

constexpr int firstLunarYear = 1900;
// The lunar years that ChineseCalendar's table covers.
constexpr int lastLunarYear = 2100;

// The number of lunar months before each lunar year of the table, leap months included.
const std::array<qint64, lastLunarYear - firstLunarYear + 2>& monthsBefore() {
    // Built on first use. counts[i] is the number of months in all years before firstLunarYear +
    // i, so counts[0] is 0 and the last entry is the total.
    static const auto table = [] {
        std::array<qint64, lastLunarYear - firstLunarYear + 2> counts{};
        for (int year = firstLunarYear; year <= lastLunarYear; ++year) {
            // A year with a leap month adds 13 months, any other 12.
            counts[size_t(year - firstLunarYear + 1)] = counts[size_t(year - firstLunarYear)] + 12 +
                                                        (ChineseCalendar::leapMonth(year) ? 1 : 0);
        }
        return counts;
    }();
    return table;
}

qint64 lunarMonthOrdinal(const LunarDate& date) {
    const int leap = ChineseCalendar::leapMonth(date.year);
    // The leap month sits right after the month it repeats: with a leap 4th month, 四月 is index 3
    // in its year, 闰四月 4 and 五月 5.
    const bool afterLeap = leap != 0 && (date.month > leap || (date.month == leap && date.leap));
    return monthsBefore()[size_t(date.year - firstLunarYear)] + date.month - 1 +
           (afterLeap ? 1 : 0);
}

struct LunarMonth {
    int year;
    int month;
    bool leap;
};

std::optional<LunarMonth> lunarMonthAt(qint64 ordinal) {
    const auto& before = monthsBefore();
    // Ordinals outside the table have no month.
    if (ordinal < 0 || ordinal >= before.back())
        return std::nullopt;
    // upper_bound finds the first year whose months-before count exceeds the ordinal, so the month
    // lies in the year before it.
    const auto after = std::upper_bound(before.begin(), before.end(), ordinal);
    const int year = firstLunarYear + int(after - before.begin()) - 1;
    const int index = int(ordinal - before[size_t(year - firstLunarYear)]);
    const int leap = ChineseCalendar::leapMonth(year);
    // With a leap 4th month, index 3 is 四月, 4 is 闰四月 and 5 is 五月.
    if (leap == 0 || index < leap)
        return LunarMonth{year, index + 1, false};
    if (index == leap)
        return LunarMonth{year, leap, true};
    return LunarMonth{year, index, false};
}

// A month grid asks about many items for one day: that day's lunar date is worked out once.
std::optional<LunarDate> lunarDateOf(const Day& day) {
    // The last day asked and its answer, kept per thread, so threads never share the cache.
    thread_local std::optional<Day> last;
    thread_local std::optional<LunarDate> lunar;
    if (last != day) {
        lunar = ChineseCalendar::fromGregorian(day);
        last = day;
    }
    return lunar;
}

// The anchored day of a lunar month: the start's day, or the month's last when it is shorter.
std::optional<Day> anchoredIn(const LunarMonth& month, int anchor) {
    const int length = ChineseCalendar::monthLength(month.year, month.month, month.leap);
    // 0 means the year has no such month.
    if (length == 0)
        return std::nullopt;
    return ChineseCalendar::toGregorian(
        {month.year, month.month, month.leap, std::min(anchor, length)});
}

std::optional<Day> nextLunarMonthly(const RepeatRule& rule, const LunarDate& start,
                                    const Day& from) {
    const Day at = std::max(from, rule.start);
    // Nothing when `at` lies outside the table.
    const std::optional<LunarDate> lunarAt = lunarDateOf(at);
    if (!lunarAt)
        return std::nullopt;
    const qint64 first = lunarMonthOrdinal(start);
    // Leap months count as months here, so a monthly series also lands in each leap month.
    const qint64 months = lunarMonthOrdinal(*lunarAt) - first;
    // At most two steps: the series month at or after at's, then the next when its anchored day
    // has passed.
    for (qint64 k = roundUp(months, rule.every); k <= months + rule.every; k += rule.every) {
        const std::optional<LunarMonth> month = lunarMonthAt(first + k);
        // Past the end of the table the series stops.
        if (!month)
            return std::nullopt;
        const std::optional<Day> candidate = anchoredIn(*month, start.day);
        if (!candidate)
            return std::nullopt;
        if (*candidate >= at)
            return ended(rule, *candidate);
    }
    return std::nullopt;
}

bool lunarMonthlyOn(const RepeatRule& rule, const LunarDate& start, const LunarDate& day) {
    // Leap months count as in nextLunarMonthly, and the day must be the start's day clamped to
    // this month's length.
    const qint64 months = lunarMonthOrdinal(day) - lunarMonthOrdinal(start);
    if (months % rule.every != 0)
        return false;
    const int length = ChineseCalendar::monthLength(day.year, day.month, day.leap);
    return day.day == std::min(start.day, length);
}

std::optional<Day> nextLunarYearly(const RepeatRule& rule, const LunarDate& start,
                                   const Day& from) {
    // The start itself is the first occurrence, whatever month it lies in.
    if (rule.start >= from)
        return ended(rule, rule.start);
    const std::optional<LunarDate> lunarFrom = lunarDateOf(from);
    if (!lunarFrom)
        return std::nullopt;
    // Within one lunar year the months keep their order, so the year of `from` or the next
    // one of the series has it.
    for (qint64 k = roundUp(std::max(lunarFrom->year - start.year, 0), rule.every);
         k <= lunarFrom->year - start.year + rule.every; k += rule.every) {
        // occurrenceIn takes the ordinary month of start.month and clamps the day, so a start on
        // 闰四月三十 comes back in a later year's 四月, on its 29th when that month is short.
        const std::optional<Day> candidate =
            LunarRecurrence::occurrenceIn(int(start.year + k), start);
        if (!candidate)
            return std::nullopt;
        if (*candidate >= from && *candidate > rule.start)
            return ended(rule, *candidate);
    }
    return std::nullopt;
}

bool lunarYearlyOn(const RepeatRule& rule, const LunarDate& start, const LunarDate& day) {
    // Leap-month days never match: like occurrenceIn, the series comes back only in the ordinary
    // month.
    if (day.leap || day.month != start.month || (day.year - start.year) % rule.every != 0)
        return false;
    const int length = ChineseCalendar::monthLength(day.year, day.month, false);
    return day.day == std::min(start.day, length);
}

bool followable(const RepeatRule& rule) {
    // `every` must lie from 1 to maxRepeatEvery, since roundUp and the % tests divide by it.
    return rule.every >= 1 && rule.every <= maxRepeatEvery && rule.start.gregorianDate();
}

} // namespace

bool isLunar(const RepeatRule& rule, CalendarSystem calendar) {
    // Days and weeks are the same in both calendars, so only month and year rules are lunar.
    return calendar == CalendarSystem::chinese &&
           (rule.unit == RepeatUnit::month || rule.unit == RepeatUnit::year);
}

std::optional<Day> nextOccurrence(const RepeatRule& rule, CalendarSystem calendar,
                                  const Day& from) {
    if (!followable(rule))
        return std::nullopt;
    if (isLunar(rule, calendar)) {
        // The lunar helpers need the start's lunar date; a start outside the table has no series.
        const std::optional<LunarDate> start = ChineseCalendar::fromGregorian(rule.start);
        if (!start)
            return std::nullopt;
        return rule.unit == RepeatUnit::month ? nextLunarMonthly(rule, *start, from)
                                              : nextLunarYearly(rule, *start, from);
    }
    switch (rule.unit) {
    case RepeatUnit::day:
    case RepeatUnit::week: {
        // followable already required rule.start to have a Gregorian date; `from` may still lack
        // one.
        const qint64 start = *julianDay(rule.start);
        const std::optional<qint64> at = julianDay(std::max(from, rule.start));
        if (!at)
            return std::nullopt;
        return rule.unit == RepeatUnit::day ? nextDaily(rule, start, *at)
                                            : nextWeekly(rule, start, *at);
    }
    case RepeatUnit::month:
        return nextMonthly(rule, rule.every, from);
    case RepeatUnit::year:
        // A yearly rule is a monthly one of every * 12 months, so a start on 29 February falls on
        // 28 February in common years.
        return nextMonthly(rule, rule.every * 12, from);
    }
    return std::nullopt;
}

bool occursOn(const RepeatRule& rule, CalendarSystem calendar, const Day& day) {
    // Days before the start or past the end never match, whatever the unit.
    if (day < rule.start || !withinEnd(rule, day) || !followable(rule))
        return false;
    if (isLunar(rule, calendar)) {
        const std::optional<LunarDate> start = ChineseCalendar::fromGregorian(rule.start);
        const std::optional<LunarDate> lunar = lunarDateOf(day);
        if (!start || !lunar)
            return false;
        if (rule.unit == RepeatUnit::month)
            return lunarMonthlyOn(rule, *start, *lunar);
        // The start counts even in a leap month, which lunarYearlyOn would refuse.
        return day == rule.start || lunarYearlyOn(rule, *start, *lunar);
    }
    switch (rule.unit) {
    case RepeatUnit::day:
    case RepeatUnit::week: {
        const std::optional<qint64> julian = julianDay(day);
        if (!julian)
            return false;
        const qint64 start = *julianDay(rule.start);
        return rule.unit == RepeatUnit::day ? dailyOn(rule, start, *julian, day)
                                            : weeklyOn(rule, start, *julian);
    }
    case RepeatUnit::month:
        // monthlyOn builds a QDate from the day's month, so the day must have a Gregorian date.
        return day.gregorianDate() && monthlyOn(rule, rule.every, day);
    case RepeatUnit::year:
        return day.gregorianDate() && monthlyOn(rule, rule.every * 12, day);
    }
    return false;
}

} // namespace kelmo::Repeat
