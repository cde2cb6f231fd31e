#include "state/ItemOrder.h"

#include "model/DayLogic.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace kelmo::ItemOrder {

namespace {

// An item without a next occurrence sorts as if it fell on this day.
constexpr Day lastDay{9999, 12, 31};

struct SortKey {
    bool important;
    Day occurrence;
    // An item whose occurrence really is lastDay still comes before one without any: both
    // would otherwise tie with each other but not among themselves, and a sort needs an order
    // in which ties are consistent.
    bool missing;
    Timestamp createdAt;
    qsizetype position;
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

// The same order with the mark, the day and whether it is missing in one number, which sorts
// several times faster: for every day whose fields fit their bits, which is every real date.
std::optional<Key> packed(const SortKey& key) {
    const Day& day = key.occurrence;
    if (day.year < 0 || day.year >= (qint64(1) << 40) || day.month < 0 || day.month > 15 ||
        day.day < 0 || day.day > 31)
        return std::nullopt;
    const quint64 rank = (quint64(key.important ? 0 : 1) << 62) | (quint64(day.year) << 10) |
                         (quint64(day.month) << 6) | (quint64(day.day) << 1) | quint64(key.missing);
    return Key{rank, key.createdAt, key.position};
}

SortKey sortKey(const DayItem& item, qsizetype position, const Day& today,
                const Calendar& calendar) {
    const std::optional<Day> next = DayLogic::nextOccurrence(item, today, calendar);
    return SortKey{item.important, next.value_or(lastDay), !next, item.createdAt, position};
}

// Sorts the keys made for `positions` and gives the positions in their order.
template <typename K, typename MakeKey, typename Less>
std::vector<qsizetype> order(std::vector<qsizetype> positions, MakeKey makeKey, Less less) {
    std::vector<K> keys;
    keys.reserve(positions.size());
    for (const qsizetype position : positions)
        keys.push_back(makeKey(position));
    std::stable_sort(keys.begin(), keys.end(), less);
    for (size_t i = 0; i < keys.size(); ++i)
        positions[i] = keys[i].position;
    return positions;
}

std::vector<qsizetype> inKeyOrder(std::vector<Key> keys, std::vector<qsizetype> positions) {
    sortKeys(keys);
    for (size_t i = 0; i < keys.size(); ++i)
        positions[i] = keys[i].position;
    return positions;
}

std::vector<qsizetype> everyPosition(const QList<DayItem>& items) {
    std::vector<qsizetype> positions(size_t(items.size()));
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    return positions;
}

QList<DayItem> takeInOrder(QList<DayItem> items, const std::vector<qsizetype>& positions) {
    QList<DayItem> result;
    result.reserve(items.size());
    for (const qsizetype position : positions)
        result.append(std::move(items[position]));
    return result;
}

} // namespace

std::optional<Key> importanceKey(const DayItem& item, qsizetype position, const Day& today,
                                 const Calendar& calendar) {
    return packed(sortKey(item, position, today, calendar));
}

void sortKeys(std::vector<Key>& keys) {
    // Made in ascending positions, the keys are in position order where all else is equal: a
    // stable sort need not compare positions, and is quicker here than an unstable one that
    // would.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.tieBreak < b.tieBreak;
    });
}

Key completionKey(const DayItem& item, qsizetype position) {
    // Latest first: the later, the smaller the key; no time at all counts as the most distant
    // past.
    return Key{0, -item.completedAt.value_or(-std::numeric_limits<double>::infinity()), position};
}

std::vector<qsizetype> orderByImportanceAndNextOccurrence(const QList<DayItem>& source,
                                                          std::vector<qsizetype> positions,
                                                          const Day& today,
                                                          const Calendar& calendar) {
    const auto keyOf = [&](qsizetype position) {
        return sortKey(source.at(position), position, today, calendar);
    };
    std::vector<Key> keys;
    keys.reserve(positions.size());
    for (const qsizetype position : positions) {
        const std::optional<Key> key = packed(keyOf(position));
        if (!key)
            return order<SortKey>(std::move(positions), keyOf, comesFirst);
        keys.push_back(*key);
    }
    return inKeyOrder(std::move(keys), std::move(positions));
}

std::vector<qsizetype> orderByCompletionLatestFirst(const QList<DayItem>& source,
                                                    std::vector<qsizetype> positions) {
    std::vector<Key> keys;
    keys.reserve(positions.size());
    for (const qsizetype position : positions)
        keys.push_back(completionKey(source.at(position), position));
    return inKeyOrder(std::move(keys), std::move(positions));
}

QList<DayItem> byImportanceAndNextOccurrence(QList<DayItem> items, const Day& today,
                                             const Calendar& calendar) {
    const std::vector<qsizetype> positions =
        orderByImportanceAndNextOccurrence(items, everyPosition(items), today, calendar);
    return takeInOrder(std::move(items), positions);
}

QList<DayItem> byCompletionLatestFirst(QList<DayItem> items) {
    const std::vector<qsizetype> positions =
        orderByCompletionLatestFirst(items, everyPosition(items));
    return takeInOrder(std::move(items), positions);
}

} // namespace kelmo::ItemOrder
