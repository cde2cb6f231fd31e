#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/holidays/HolidayArrangement.h"
#include "model/lunar/LunarTexts.h"

#include <QString>

namespace kelmo::ui {

// "2025年 3月": the title of the displayed month.
QString monthTitle(const Day& month);
// "3月15日": the agenda heading of a day.
QString monthDayText(const Day& day);
// The full weekday name in Chinese ("星期一"), or empty text when the day is not a real date.
QString weekday(const Day& day, const Calendar& calendar);
// "3月15日", with " 今天" appended for today, then every label of the day or else its lunar
// line ("12月17日 今天 初九", "10月1日 国庆节 中秋节"), then the holiday mark ("2月5日 除夕 休"),
// each after a space: what a screen reader says for a grid cell.
QString dayCellAccessibleName(const Day& day, bool isToday,
                              const LunarTexts::CalendarLine& lunar = {},
                              const QString& holidayMark = {});
// The agenda's holiday line: "春节假期 · 休" on a day off, "调休上班" on a worked weekend day,
// empty text on any other day.
QString holidayLine(const std::optional<HolidayDay>& holiday);
// "2025.03.08": the date of an item's status line.
QString dottedDate(const Day& day);

} // namespace kelmo::ui
