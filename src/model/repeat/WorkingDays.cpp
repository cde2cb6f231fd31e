/*
 * Monday to Friday count; a day with no Gregorian date never does.
 */
#include "model/repeat/WorkingDays.h"

namespace kelmo {

bool isWorkingDay(const Day& day) {
    const std::optional<QDate> date = day.gregorianDate();
    return date && date->dayOfWeek() <= 5;
}

} // namespace kelmo
