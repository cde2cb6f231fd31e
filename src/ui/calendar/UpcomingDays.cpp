#include "ui/calendar/UpcomingDays.h"

#include "model/DayLogic.h"

#include <algorithm>

namespace kelmo::ui {

QList<UpcomingDay> upcomingDays(const QList<DayItem>& items, const Day& today,
                                const Calendar& calendar, int limit) {
    struct Keyed {
        Day key;
        std::optional<Day> next;
        qsizetype index;
    };
    // Each key is computed once; the order is the same as comparing fresh occurrences. The
    // sort moves small keys, not items, since only the first few items are kept.
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const DayItem& item = items.at(i);
        if (item.isCompleted() || item.kind == ItemKind::task)
            continue;
        const std::optional<Day> next = DayLogic::nextOccurrence(item, today, calendar);
        keyed.push_back({next.value_or(today), next, i});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

    QList<UpcomingDay> result;
    for (const Keyed& k : keyed) {
        if (result.size() >= limit)
            break;
        result.append({items.at(k.index), k.next});
    }
    return result;
}

} // namespace kelmo::ui
