#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/holidays/HolidayArrangement.h"
#include "model/lunar/LunarTexts.h"
#include "ui/ShownInputs.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <optional>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class DayCell;

// The weekday header ("一" to "日", Monday first) over the day cells of the displayed month.
// Only the selected day is a Tab stop; the arrow keys move between days and into the next or
// previous month, PageUp and PageDown by a month, Home and End to the week's ends.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    explicit MonthGrid(AppState& state, QWidget* parent = nullptr);

    // Re-reads the month, today, the selected day and the items from the state.
    void refresh();

    // The cells of the displayed month, blanks included (as nothing).
    const QList<std::optional<Day>>& cells() const { return m_cells; }
    // The cell widget of `day`, or nothing when the day is not shown.
    DayCell* cellFor(const Day& day) const;
    QList<DayCell*> dayCells() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void markDays(const Day& month, const Calendar& calendar);
    int rowCount() const;
    int headerHeight() const;
    void placeCells();
    // The arrows, PageUp, PageDown, Home and End from a day, across the month's edges too.
    void navigate(DayCell* from, int key);

    AppState& m_state;
    QList<std::optional<Day>> m_cells;
    // Whether the cells show the 农历 under their numbers, which makes them taller.
    bool m_lunar = false;
    // Set with the cells: 43, or taller with the 农历.
    int m_cellHeight = 0;
    QList<DayCell*> m_pool; // one per possible cell position
    // The days of the shown month on which something falls.
    QSet<Day> m_marked;
    ShownInputs<Day, quint64, Calendar> m_markedFor; // month, document revision
    ShownInputs<Day, bool> m_cellsFor;               // month, lunar lines
    // and 小年, the holidays, today and the selected day
    ShownInputs<Day, bool, LunarTexts::SmallNewYear, HolidayArrangement, quint64, Calendar, Day,
                Day>
        m_shown;
};

} // namespace kelmo::ui
