#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"
#include "ui/lists/RowHeightEstimate.h"

#include <optional>
#include <vector>

namespace kelmo::ui {

// Row height estimates of the document's items, by their position in it, kept from one list
// to the next: switching sections, typing a search or marking one item done shows mostly items
// estimated before, and the estimate (which measures each text) is what a long list costs
// most. An entry is used only for an equal item at the same width, date and calendar.
class RowEstimateCache {
public:
    explicit RowEstimateCache(const RowHeightEstimate& estimate) : m_estimate(estimate) {}

    // Starts a pass over a document of `size` items shown at `rowWidth` on `today`.
    void begin(qsizetype size, int rowWidth, const Day& today, const Calendar& calendar);
    // The estimate of `item` at `position` (below the size given to begin()).
    int operator()(qsizetype position, const DayItem& item);

private:
    struct Entry {
        // A copy shares the item's texts, so comparing an unchanged item is quick.
        DayItem item;
        int height = -1;
    };

    const RowHeightEstimate& m_estimate;
    std::vector<Entry> m_entries;
    int m_rowWidth = -1;
    Day m_today;
    std::optional<Calendar> m_calendar;
};

} // namespace kelmo::ui
