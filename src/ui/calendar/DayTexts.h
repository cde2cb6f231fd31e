#pragma once

#include "model/Calendar.h"
#include "model/Day.h"

#include <QString>

namespace kelmo::ui {

// "2025年 3月": the title of the displayed month.
QString monthTitle(const Day& month);
// "3月15日": the agenda heading of a day.
QString monthDayText(const Day& day);
// The full weekday name in Chinese ("星期一"), or empty text when the day is not a real date.
QString weekday(const Day& day, const Calendar& calendar);
// "3月15日", with " 今天" appended for today and a space and the cell's lunar line when it has
// one ("12月17日 今天 初九"): what a screen reader says for a grid cell.
QString dayCellAccessibleName(const Day& day, bool isToday, const QString& lunarLine = {});
// "2025.03.08": the date of an item's status line.
QString dottedDate(const Day& day);

} // namespace kelmo::ui
