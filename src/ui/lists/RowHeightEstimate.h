#pragma once

#include "model/Day.h"
#include "model/DayItem.h"

namespace kelmo::ui {

// A cheap guess of an item row's height, made without laying any text out, for the rows a
// list has not built yet. The list replaces it with the measured height once a row is built.
class RowHeightEstimate {
public:
    explicit RowHeightEstimate(bool compact);

    int operator()(const DayItem& item, int rowWidth, const Day& today) const;

private:
    int lines(const QString& text, qreal pixels, int width, int maxLines) const;

    qreal m_titlePixels;
    int m_titleLine;
    int m_statusLine;
    int m_noteLine;
};

} // namespace kelmo::ui
