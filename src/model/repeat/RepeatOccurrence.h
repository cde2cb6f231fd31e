#pragma once

#include "model/CalendarSystem.h"
#include "model/Day.h"
#include "model/repeat/RepeatRule.h"

#include <optional>

namespace kelmo::Repeat {

// The first occurrence of the series on or after `from`: never before its start nor after its
// `until`. With the Chinese calendar "month" and "year" count lunar months (a leap month being
// one of its own) and lunar years (whose leap months are skipped, as for lunar birthdays); a
// day the month lacks falls on its last day. Nothing when the series has ended, when the next
// occurrence lies beyond 9999 or the lunar table, or when the rule cannot be followed.
std::optional<Day> nextOccurrence(const RepeatRule& rule, CalendarSystem calendar, const Day& from);

// Whether `day` is an occurrence: the same as `nextOccurrence(rule, calendar, day) == day`,
// with less work, for a month grid that asks it of every item for every day.
bool occursOn(const RepeatRule& rule, CalendarSystem calendar, const Day& day);

// Whether the series counts lunar months or years.
bool isLunar(const RepeatRule& rule, CalendarSystem calendar);

} // namespace kelmo::Repeat
