#pragma once

#include "storage/DayDocument.h"

namespace kelmo::bench {

// A document of `count` items of every shape (kinds, with and without day and completion,
// short and long titles and notes, emoji, quotes, line breaks), always the same for a count.
DayDocument variedDocument(int count);

// `count` open birthdays that recur by `calendar`, born on days spread over 1930 to 2024 (the
// variedDocument items, with kind and calendar changed).
DayDocument birthdays(int count, CalendarSystem calendar);

} // namespace kelmo::bench
