#pragma once

#include "model/Day.h"
#include "model/holidays/HolidayArrangement.h"
#include "model/lunar/LunarTexts.h"

#include <QAbstractButton>

namespace kelmo::ui {

// One day of the month grid: its number, with the display of the 农历 a second line under it,
// a dot when something falls on it, the fill of the selected day or of today, and "休" or "班"
// in its top right corner on a day off or a worked weekend day of the holiday arrangement. Clicking
// it selects the day, a double click starts a new item on it. The keys that move between days
// are the grid's (see MonthGrid).
class DayCell : public QAbstractButton {
    Q_OBJECT
public:
    explicit DayCell(QWidget* parent = nullptr);

    // `lunar` is the second line; empty text leaves it out. `holiday` other than ordinary puts
    // its mark in the corner.
    void setDay(const Day& day, bool isToday, bool isSelected, bool hasDot,
                const LunarTexts::CalendarLine& lunar = {},
                HolidayStatus holiday = HolidayStatus::ordinary);
    const Day& day() const { return m_day; }
    const LunarTexts::CalendarLine& lunarLine() const { return m_lunar; }

    // The height of a cell: 43, or as much more as the second line needs.
    static int heightFor(bool withLunarLine);
    bool isToday() const { return m_today; }
    bool isSelectedDay() const { return m_selected; }
    bool hasDot() const { return m_dot; }
    HolidayStatus holiday() const { return m_holiday; }
    // "休", "班" or empty text.
    QString holidayMark() const;

    QSize sizeHint() const override;

    // The colours the cell draws with right now, for the appearance in effect.
    QColor fillColor() const;
    QColor numberColor() const;
    QColor lunarColor() const;
    QColor dotColor() const;
    QColor holidayColor() const;

Q_SIGNALS:
    // An arrow, PageUp, PageDown, Home or End key pressed on the cell.
    void navigationKeyPressed(int key);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Day m_day;
    bool m_today = false;
    bool m_selected = false;
    bool m_dot = false;
    LunarTexts::CalendarLine m_lunar;
    HolidayStatus m_holiday = HolidayStatus::ordinary;
};

} // namespace kelmo::ui
