/*
 * Lays out a month as a Monday-first list of cells. It finds the weekday of the first day,
 * renumbers it from Sunday, and puts that many blanks before the days.
 */
#include "ui/calendar/MonthCells.h"

namespace kelmo::ui {

int leadingBlanks(int weekdayFromSunday) {
    // Sunday (1) gives (1+5)%7 = 6 blanks, Monday (2) gives 0, and Saturday (7) gives 5.
    return (weekdayFromSunday + 5) % 7;
}

QList<std::optional<Day>> monthCells(const Day& month, const Calendar& calendar) {
    const std::optional<QDateTime> start = month.date(calendar);
    if (!start)
        return {};
    const QDate date = calendar.dateOf(*start);
    if (!date.isValid())
        return {};
    const int dayCount = date.daysInMonth();
    if (dayCount <= 0)
        return {};
    // Qt numbers Monday 1 to Sunday 7; the blank rule counts from Sunday = 1.
    const int weekdayFromSunday = date.dayOfWeek() % 7 + 1;
    const int blanks = leadingBlanks(weekdayFromSunday);

    QList<std::optional<Day>> cells;
    cells.reserve(blanks + dayCount);
    for (int i = 0; i < blanks; ++i)
        cells.append(std::nullopt);
    for (int d = 1; d <= dayCount; ++d)
        cells.append(Day(month.year, month.month, d));
    return cells;
}

} // namespace kelmo::ui
