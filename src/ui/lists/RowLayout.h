#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"

#include <QRect>
#include <QSize>

namespace kelmo::ui {

// The lines of an item row's text column besides the title and the status line, which every
// row has.
struct RowLines {
    bool elapsed = false; // the days since an anniversary began
    bool note = false;

    static RowLines of(const DayItem& item, const Day& today, const Calendar& calendar);
};

// The heights of a row's texts: a built row measures its own labels; a list asks for them
// from the fonts for the rows it has not built.
class RowTexts {
public:
    virtual ~RowTexts() = default;
    // The title line (the star included) at most `width` wide.
    virtual QSize title(int width) = 0;
    virtual int status() = 0;
    virtual int elapsed() = 0;
    virtual int note(int width) = 0;
};

// Where the lines of an item row's text column lie in a row of a given width, and so how tall
// the row is. The one place that stacks a row: the row places its children by it, and a list
// counts the rows it has not built by it.
struct RowLayout {
    QRect title;
    QRect status;
    QRect elapsed; // empty when the row has no such line
    QRect note;    // empty when the row has no note
    int height = 0;

    static RowLayout arrange(RowLines lines, int rowWidth, RowTexts& texts);
};

} // namespace kelmo::ui
