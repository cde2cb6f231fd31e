#include "ui/calendar/UpcomingDays.h"

#include "model/DayLogic.h"

#include <algorithm>

namespace kelmo::ui {

QList<UpcomingDay> upcomingDays(const QList<DayItem>& items, const Day& today,
                                const Calendar& calendar, int limit) {
    struct Keyed {
        Day key;
        UpcomingDay entry;
    };
    // Each key is computed once; the order is the same as comparing fresh occurrences.
    std::vector<Keyed> keyed;
    for (const DayItem& item : items) {
        if (item.isCompleted() || item.kind == ItemKind::task)
            continue;
        const std::optional<Day> next = DayLogic::nextOccurrence(item, today, calendar);
        keyed.push_back({next.value_or(today), {item, next}});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

    QList<UpcomingDay> result;
    for (const Keyed& k : keyed) {
        if (result.size() >= limit)
            break;
        result.append(k.entry);
    }
    return result;
}

} // namespace kelmo::ui
