#include "model/lunar/LunarRecurrence.h"

#include <algorithm>

namespace kelmo::LunarRecurrence {

namespace {

// A calendar or a list asks about many items from one day (the first of the month shown, the
// day looked at): that day's lunar date is worked out once for them all.
std::optional<LunarDate> lunarDateOf(const Day& day) {
    thread_local std::optional<Day> last;
    thread_local std::optional<LunarDate> lunar;
    if (last != day) {
        lunar = ChineseCalendar::fromGregorian(day);
        last = day;
    }
    return lunar;
}

} // namespace

std::optional<Day> occurrenceIn(int year, const LunarDate& date) {
    const int length = ChineseCalendar::monthLength(year, date.month, false);
    if (length == 0)
        return std::nullopt;
    return ChineseCalendar::toGregorian({year, date.month, false, std::min(date.day, length)});
}

std::optional<Day> nextOccurrence(const Day& stored, const Day& from) {
    const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(stored);
    if (!date)
        return std::nullopt;
    if (stored >= from)
        return stored;
    const std::optional<LunarDate> start = lunarDateOf(from);
    if (!start)
        return std::nullopt;
    // Within one lunar year the months keep their order, so if this year's day has passed,
    // next year's is the one.
    for (int year : {start->year, start->year + 1}) {
        const std::optional<Day> candidate = occurrenceIn(year, *date);
        if (!candidate)
            return std::nullopt;
        if (*candidate >= from)
            return candidate;
    }
    return std::nullopt;
}

bool occursOn(const Day& stored, const Day& day) {
    if (stored > day)
        return false;
    const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(stored);
    if (!date)
        return false;
    // The stored day is the first occurrence, even in a leap month.
    if (stored == day)
        return true;
    const std::optional<LunarDate> candidate = lunarDateOf(day);
    if (!candidate || candidate->leap || candidate->month != date->month)
        return false;
    if (candidate->day == date->day)
        return true;
    // A day the month lacks falls on its last day.
    return date->day > candidate->day &&
           candidate->day == ChineseCalendar::monthLength(candidate->year, candidate->month, false);
}

} // namespace kelmo::LunarRecurrence
