#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"

#include <QList>
#include <optional>
#include <vector>

namespace kelmo::ItemOrder {

// Display order, stable: important items first; then the soonest next occurrence from `today`
// (items without one last); equal days, and items without a day among themselves, oldest
// `createdAt` first. Each item's next occurrence is computed once per call.
QList<DayItem> byImportanceAndNextOccurrence(QList<DayItem> items, const Day& today,
                                             const Calendar& calendar);

// Latest `completedAt` first, stable; a missing `completedAt` counts as the most distant past.
QList<DayItem> byCompletionLatestFirst(QList<DayItem> items);

// The same orders for a selection of a long list, given as ascending positions in `source`
// and returned as those positions in order, so that nothing is copied: stable means that
// items that compare equal keep the order of their positions.
std::vector<qsizetype> orderByImportanceAndNextOccurrence(const QList<DayItem>& source,
                                                          std::vector<qsizetype> positions,
                                                          const Day& today,
                                                          const Calendar& calendar);
std::vector<qsizetype> orderByCompletionLatestFirst(const QList<DayItem>& source,
                                                    std::vector<qsizetype> positions);

// An item's place in one of these orders as one value, for keeping a long list in order while
// its items change one at a time: keys compare as their items do in the order, and items that
// compare equal by their position in the source, as a stable order keeps them.
struct Key {
    quint64 rank;
    Timestamp tieBreak;
    qsizetype position;

    friend bool operator<(const Key& a, const Key& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.tieBreak != b.tieBreak)
            return a.tieBreak < b.tieBreak;
        return a.position < b.position;
    }
};
// The key of `item`, at `position`, in the order by importance and next occurrence; nothing
// for a day whose fields do not fit one number (no real date), whose list is ordered whole.
std::optional<Key> importanceKey(const DayItem& item, qsizetype position, const Day& today,
                                 const Calendar& calendar);
// The key in the order by completion, latest first.
Key completionKey(const DayItem& item, qsizetype position);
// Sorts keys made in ascending positions.
void sortKeys(std::vector<Key>& keys);

} // namespace kelmo::ItemOrder
