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
struct PackedKey {
    quint64 rank;
    Timestamp createdAt;
    qsizetype position;
};

bool packedFirst(const PackedKey& a, const PackedKey& b) {
    if (a.rank != b.rank)
        return a.rank < b.rank;
    return a.createdAt < b.createdAt;
}

std::optional<PackedKey> packed(const SortKey& key) {
    const Day& day = key.occurrence;
    if (day.year < 0 || day.year >= (qint64(1) << 40) || day.month < 0 || day.month > 15 ||
        day.day < 0 || day.day > 31)
        return std::nullopt;
    const quint64 rank = (quint64(key.important ? 0 : 1) << 62) | (quint64(day.year) << 10) |
                         (quint64(day.month) << 6) | (quint64(day.day) << 1) | quint64(key.missing);
    return PackedKey{rank, key.createdAt, key.position};
}

struct CompletionKey {
    Timestamp completedAt;
    qsizetype position;
};

bool completedLater(const CompletionKey& a, const CompletionKey& b) {
    return a.completedAt > b.completedAt;
}

// Sorts the keys made for `positions` and gives the positions in their order.
template <typename Key, typename MakeKey, typename Less>
std::vector<qsizetype> order(std::vector<qsizetype> positions, MakeKey makeKey, Less less) {
    std::vector<Key> keys;
    keys.reserve(positions.size());
    for (const qsizetype position : positions)
        keys.push_back(makeKey(position));
    std::stable_sort(keys.begin(), keys.end(), less);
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

std::vector<qsizetype> orderByImportanceAndNextOccurrence(const QList<DayItem>& source,
                                                          std::vector<qsizetype> positions,
                                                          const Day& today,
                                                          const Calendar& calendar) {
    const auto keyOf = [&](qsizetype position) {
        const DayItem& item = source.at(position);
        const std::optional<Day> next = DayLogic::nextOccurrence(item, today, calendar);
        return SortKey{item.important, next.value_or(lastDay), !next, item.createdAt, position};
    };
    std::vector<PackedKey> keys;
    keys.reserve(positions.size());
    for (const qsizetype position : positions) {
        const std::optional<PackedKey> key = packed(keyOf(position));
        if (!key)
            return order<SortKey>(std::move(positions), keyOf, comesFirst);
        keys.push_back(*key);
    }
    std::stable_sort(keys.begin(), keys.end(), packedFirst);
    for (size_t i = 0; i < keys.size(); ++i)
        positions[i] = keys[i].position;
    return positions;
}

std::vector<qsizetype> orderByCompletionLatestFirst(const QList<DayItem>& source,
                                                    std::vector<qsizetype> positions) {
    return order<CompletionKey>(
        std::move(positions),
        [&](qsizetype position) {
            const DayItem& item = source.at(position);
            return CompletionKey{
                item.completedAt.value_or(-std::numeric_limits<double>::infinity()), position};
        },
        completedLater);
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
