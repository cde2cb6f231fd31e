#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"
#include "ui/lists/TextBlockEstimate.h"

namespace kelmo::ui {

// The height of an item row that has not been built: the row's own layout, with its texts
// measured from the fonts instead of laid out (see TextBlockEstimate). A list counts the rows
// it has not built at this height and replaces it with the built row's once in view.
class RowHeightEstimate {
public:
    explicit RowHeightEstimate(bool compact);

    int operator()(const DayItem& item, int rowWidth, const Day& today,
                   const Calendar& calendar) const;

private:
    TextBlockEstimate m_title;
    TextBlockEstimate m_note;
    int m_statusLine;
    int m_elapsedLine;
};

} // namespace kelmo::ui
