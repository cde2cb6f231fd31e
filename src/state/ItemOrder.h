#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"

#include <QList>

namespace kelmo::ItemOrder {

// Display order, stable: important items first; then the soonest next occurrence from `today`
// (items without one last); equal days, and items without a day among themselves, oldest
// `createdAt` first. Each item's next occurrence is computed once per call.
QList<DayItem> byImportanceAndNextOccurrence(QList<DayItem> items, const Day& today,
                                             const Calendar& calendar);

// Latest `completedAt` first, stable; a missing `completedAt` counts as the most distant past.
QList<DayItem> byCompletionLatestFirst(QList<DayItem> items);

} // namespace kelmo::ItemOrder
