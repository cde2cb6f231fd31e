#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"

namespace kelmo {

// Whether the item shows on `day`: never when completed; a task on its own day; a birthday or
// an anniversary where its next occurrence from the first of January of that year is `day`
// (for a lunar one, where its next occurrence from `day` is `day`).
bool occursOn(const DayItem& item, const Day& day, const Calendar& calendar);

} // namespace kelmo
