#include "state/ItemOrder.h"

#include "model/DayLogic.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kelmo::ItemOrder {

namespace {

// An item without a next occurrence sorts as if it fell on this day.
constexpr Day kLastDay{9999, 12, 31};

struct SortKey {
    bool important;
    Day occurrence;
    // An item whose occurrence really is kLastDay still comes before one without any: both
    // would otherwise tie with each other but not among themselves, and a sort needs an order
    // in which ties are consistent.
    bool missing;
    Timestamp createdAt;
    qsizetype index;
};

bool comesFirst(const SortKey& a, const SortKey& b) {
    if (a.important != b.important)
        return a.important;
    if (a.occurrence != b.occurrence)
        return a.occurrence < b.occurrence;
    if (a.missing != b.missing)
        return !a.missing;
    return a.createdAt < b.createdAt;
}

template <typename Key, typename Less>
QList<DayItem> reorder(QList<DayItem> items, std::vector<Key>& keys, Less less) {
    std::stable_sort(keys.begin(), keys.end(), less);
    QList<DayItem> result;
    result.reserve(items.size());
    for (const Key& key : keys)
        result.append(std::move(items[key.index]));
    return result;
}

} // namespace

QList<DayItem> byImportanceAndNextOccurrence(QList<DayItem> items, const Day& today,
                                             const Calendar& calendar) {
    std::vector<SortKey> keys;
    keys.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const DayItem& item = items.at(i);
        const std::optional<Day> next = DayLogic::nextOccurrence(item, today, calendar);
        keys.push_back({item.important, next.value_or(kLastDay), !next, item.createdAt, i});
    }
    return reorder(std::move(items), keys, comesFirst);
}

QList<DayItem> byCompletionLatestFirst(QList<DayItem> items) {
    struct CompletionKey {
        Timestamp completedAt;
        qsizetype index;
    };
    std::vector<CompletionKey> keys;
    keys.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        keys.push_back(
            {items.at(i).completedAt.value_or(-std::numeric_limits<double>::infinity()), i});
    }
    return reorder(std::move(items), keys, [](const CompletionKey& a, const CompletionKey& b) {
        return a.completedAt > b.completedAt;
    });
}

} // namespace kelmo::ItemOrder
