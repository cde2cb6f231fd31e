#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"

#include <QList>
#include <optional>

namespace kelmo::ui {

struct UpcomingDay {
    DayItem item;
    // Absent when the item has no next occurrence; such an item sorts as if it fell today.
    std::optional<Day> next;
};

// The open birthdays and anniversaries of `items` whose next occurrence comes first, at most
// `limit`, soonest first; items on the same day keep their stored order. One pass over the
// items, however many there are.
QList<UpcomingDay> upcomingDays(const QList<DayItem>& items, const Day& today,
                                const Calendar& calendar, int limit = 3);

} // namespace kelmo::ui
