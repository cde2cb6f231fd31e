#include "ui/calendar/UpcomingDays.h"

#include "model/DayLogic.h"

#include <algorithm>
#include <vector>

namespace kelmo::ui {

QList<UpcomingDay> upcomingDays(const QList<DayItem>& items, const Day& today,
                                const Calendar& calendar, int limit) {
    if (limit <= 0)
        return {};
    struct Keyed {
        Day key;
        std::optional<Day> next;
        qsizetype index;
    };
    // One pass that keeps the first `limit` seen so far in order, rather than sorting every
    // open birthday and anniversary to take a few: the same entries in the same order as a
    // stable sort by key, since an item is placed after every kept one with an equal key and
    // a later item never displaces an earlier one with the same key.
    std::vector<Keyed> kept;
    kept.reserve(size_t(limit) + 1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const DayItem& item = items.at(i);
        if (item.isCompleted() || item.kind == ItemKind::task)
            continue;
        const std::optional<Day> next = DayLogic::nextOccurrence(item, today, calendar);
        const Day key = next.value_or(today);
        if (kept.size() == size_t(limit) && !(key < kept.back().key))
            continue;
        const auto at =
            std::upper_bound(kept.begin(), kept.end(), key,
                             [](const Day& day, const Keyed& k) { return day < k.key; });
        kept.insert(at, {key, next, i});
        if (kept.size() > size_t(limit))
            kept.pop_back();
    }

    QList<UpcomingDay> result;
    result.reserve(qsizetype(kept.size()));
    for (const Keyed& k : kept)
        result.append({items.at(k.index), k.next});
    return result;
}

} // namespace kelmo::ui
