/*
 * Stacks an item row's text lines top to bottom in one column right of the mark, asking a RowTexts
 * for each height, so built rows and estimates share the same arithmetic.
 */
#include "ui/lists/RowLayout.h"

#include "ui/lists/ItemRowMetrics.h"
#include "ui/lists/ItemStatus.h"

namespace kelmo::ui {

RowLines RowLines::of(const DayItem& item, const Day& today, const Calendar& calendar) {
    return RowLines{showsElapsedDays(item, today, calendar), !item.note.isEmpty()};
}

RowLayout RowLayout::arrange(RowLines lines, int rowWidth, RowTexts& texts) {
    RowLayout layout;
    const int left = RowMetrics::textColumnLeft();
    const int column = RowMetrics::textColumnWidth(rowWidth);
    const QSize title = texts.title(column);
    // The title box is clamped to the column even when a measure reports a wider line.
    layout.title = QRect(left, 0, std::min(title.width(), column), title.height());
    // Example: a 20 px title puts the status line at y 27; with a 15 px status and a note, the
    // note starts at y 49.
    int y = title.height() + RowMetrics::lineSpacing;
    layout.status = QRect(left, y, column, texts.status());
    y += layout.status.height();
    if (lines.elapsed) {
        y += RowMetrics::lineSpacing;
        layout.elapsed = QRect(left, y, column, texts.elapsed());
        y += layout.elapsed.height();
    }
    if (lines.note) {
        y += RowMetrics::lineSpacing;
        layout.note = QRect(left, y, column, texts.note(column));
        y += layout.note.height();
    }
    // A row never falls below the mark's 26 px, however short its texts.
    layout.height = std::max(RowMetrics::minimumHeight, y);
    return layout;
}

} // namespace kelmo::ui
