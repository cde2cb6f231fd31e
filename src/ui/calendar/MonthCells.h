#pragma once

#include "model/Calendar.h"
#include "model/Day.h"

#include <QList>
#include <optional>

namespace kelmo::ui {

// The cells of the month grid, Monday first: an empty cell for each weekday before the first
// of the month, then one day per day of the month. No trailing blanks, so the last row may be
// short. Empty when `month` is not a real date in `calendar`.
QList<std::optional<Day>> monthCells(const Day& month, const Calendar& calendar);

// How many blanks precede day 1 for a weekday numbered 1 (Sunday) to 7 (Saturday).
int leadingBlanks(int weekdayFromSunday);

} // namespace kelmo::ui
