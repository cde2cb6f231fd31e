#include "model/lunar/LunarRecurrence.h"

#include <algorithm>

namespace kelmo::LunarRecurrence {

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
    const std::optional<LunarDate> start = ChineseCalendar::fromGregorian(from);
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

} // namespace kelmo::LunarRecurrence
