#pragma once

#include "model/Day.h"
#include "model/lunar/ChineseCalendar.h"

#include <optional>

namespace kelmo::LunarRecurrence {

// The day in lunar year `year` on which a lunar date recurs: the same day of the ordinary month
// of the same number (a date in a leap month comes back in the ordinary month, as is the custom
// for people born in one), the month's last day when it is shorter. Nothing outside the table.
std::optional<Day> occurrenceIn(int year, const LunarDate& date);

// The first day on or after `from` on which something that happened on `stored` comes back by
// the lunar calendar. The stored day itself is the first occurrence, so nothing falls before
// it. Nothing when either day lies outside the table or the next occurrence would.
std::optional<Day> nextOccurrence(const Day& stored, const Day& from);

// Whether `day` is an occurrence of something that happened on `stored`: the same as
// `nextOccurrence(stored, day) == day`, with fewer conversions.
bool occursOn(const Day& stored, const Day& day);

} // namespace kelmo::LunarRecurrence
