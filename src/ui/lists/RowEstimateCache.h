#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"
#include "ui/lists/RowHeightEstimate.h"

#include <optional>
#include <vector>

namespace kelmo {
class ItemChangeLog;
}

namespace kelmo::ui {

// Row height estimates of the document's items, by their position in it, kept from one list
// to the next: switching sections, typing a search or marking one item done shows mostly items
// estimated before, and the estimate (which measures each text) is what a long list costs
// most. The estimates follow the document's changes as the state logs them, and are all made
// again after a change the log does not tell, or at another width, date or calendar.
class RowEstimateCache {
public:
    explicit RowEstimateCache(const RowHeightEstimate& estimate) : m_estimate(estimate) {}

    // Starts a pass over revision `revision` of a document of `size` items shown at `rowWidth`
    // on `today`; `changes` holds what the latest revisions did to its items. True when
    // nothing kept could be used (all are to be estimated again).
    bool begin(qsizetype size, quint64 revision, const ItemChangeLog& changes, int rowWidth,
               const Day& today, const Calendar& calendar);
    // The estimate kept for the item at `position`, or -1.
    int known(qsizetype position) const { return m_heights[size_t(position)]; }
    // The estimate of `item` at `position` (below the size given to begin()).
    int operator()(qsizetype position, const DayItem& item);

private:
    void forget(qsizetype size);

    const RowHeightEstimate& m_estimate;
    std::vector<int> m_heights; // -1 where not estimated
    quint64 m_revision = 0;
    int m_rowWidth = -1;
    Day m_today;
    std::optional<Calendar> m_calendar;
};

} // namespace kelmo::ui
