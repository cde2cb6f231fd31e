#include "ui/lists/RowEstimateCache.h"

namespace kelmo::ui {

void RowEstimateCache::begin(qsizetype size, int rowWidth, const Day& today,
                             const Calendar& calendar) {
    if (rowWidth != m_rowWidth || today != m_today || m_calendar != calendar) {
        m_entries.clear();
        m_rowWidth = rowWidth;
        m_today = today;
        m_calendar = calendar;
    }
    m_entries.resize(size_t(size));
}

int RowEstimateCache::operator()(qsizetype position, const DayItem& item) {
    Entry& entry = m_entries[size_t(position)];
    if (entry.height < 0 || !(entry.item == item))
        entry = {item, m_estimate(item, m_rowWidth, m_today, *m_calendar)};
    return entry.height;
}

} // namespace kelmo::ui
