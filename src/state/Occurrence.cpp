#include "state/Occurrence.h"

#include "model/DayLogic.h"
#include "model/lunar/LunarRecurrence.h"

namespace kelmo {

namespace {
// A recurring item's occurrence keeps its stored month and day, except that 29 February falls
// back to the 28th in common years. Anything else cannot match, which spares the calendar
// arithmetic for nearly every item when a whole month grid or list is filtered.
bool couldRecurOn(const Day& stored, const Day& day) {
    if (stored.month != day.month)
        return false;
    return stored.day == day.day || (stored.month == 2 && stored.day == 29 && day.day == 28);
}
} // namespace

bool occursOn(const DayItem& item, const Day& day, const Calendar& calendar) {
    if (item.isCompleted() || !item.day)
        return false;
    if (item.kind == ItemKind::task)
        return *item.day == day;
    // A lunar date can come back twice in one Gregorian year (冬月 in early January and again
    // in December), so the rule from the first of January would miss one of them; the item
    // falls on the day exactly when its next occurrence from that day is the day itself.
    if (item.calendar == CalendarSystem::chinese)
        return LunarRecurrence::occursOn(*item.day, day);
    if (!couldRecurOn(*item.day, day))
        return false;
    return DayLogic::nextOccurrence(item, Day(day.year, 1, 1), calendar) == day;
}

} // namespace kelmo
