#pragma once

#include "model/holidays/HolidayArrangement.h"

#include <QList>
#include <utility>

namespace kelmo {

// Every day of the arrangements built into the program, each with the year of the notice it
// comes from (which is not always the day's own year).
QList<std::pair<int, HolidayDay>> builtInHolidayDays();

} // namespace kelmo
