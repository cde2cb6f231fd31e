#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"

#include <QList>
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

} // namespace kelmo::ItemOrder
