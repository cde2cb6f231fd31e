#pragma once

#include "model/Day.h"
#include "model/lunar/LunarTexts.h"

#include <QAbstractButton>

namespace kelmo::ui {

// One day of the month grid: its number, with the display of the 农历 a second line under it,
// a dot when something falls on it, and the fill of the selected day or of today. Clicking it
// selects the day. Arrow keys move the focus to the neighbouring days (see MonthGrid).
class DayCell : public QAbstractButton {
    Q_OBJECT
public:
    explicit DayCell(QWidget* parent = nullptr);

    // `lunar` is the second line; empty text leaves it out.
    void setDay(const Day& day, bool isToday, bool isSelected, bool hasDot,
                const LunarTexts::CalendarLine& lunar = {});
    const Day& day() const { return m_day; }
    const LunarTexts::CalendarLine& lunarLine() const { return m_lunar; }

    // The height of a cell: 43, or as much more as the second line needs.
    static int heightFor(bool withLunarLine);
    bool isToday() const { return m_today; }
    bool isSelectedDay() const { return m_selected; }
    bool hasDot() const { return m_dot; }

    QSize sizeHint() const override;

    // The colours the cell draws with right now, for the appearance in effect.
    QColor fillColor() const;
    QColor numberColor() const;
    QColor lunarColor() const;
    QColor dotColor() const;

Q_SIGNALS:
    // The keyboard asks to move the focus by `offset` days.
    void focusMoveRequested(int offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Day m_day;
    bool m_today = false;
    bool m_selected = false;
    bool m_dot = false;
    LunarTexts::CalendarLine m_lunar;
};

} // namespace kelmo::ui
