#pragma once

#include "model/Day.h"
#include "model/lunar/ChineseCalendar.h"

#include <QString>

namespace kelmo::LunarTexts {

// "正月", "二月" … "十月", "冬月", "腊月"; a leap month is "闰" + the name ("闰六月").
QString monthName(int month, bool leap);
// "初一" … "初十", "十一" … "二十", "廿一" … "廿九", "三十".
QString dayName(int day);
// "小寒" … "冬至".
QString solarTermName(SolarTerm term);

// The festival of a day, or empty text: the lunar ones (春节, 元宵节, 端午节, 七夕, 中元节, 中秋节,
// 重阳节, 腊八节, 除夕 on the last day of the year) before the Gregorian ones (元旦, 妇女节,
// 劳动节, 青年节, 儿童节, 建党节, 建军节, 教师节, 国庆节). Days outside the lunar table have none.
QString festival(const Day& day);

// What the month grid shows under a day's number: a festival, else a solar term, else the
// month's name on its first day, else the day's name. Empty outside the lunar table.
struct CalendarLine {
    QString text;
    bool isFestivalOrTerm = false;
};
CalendarLine calendarLine(const Day& day);

// The agenda's line for a day: "农历冬月初九", followed by a space and the festival or solar
// term when there is one ("农历冬月十四 冬至"). Empty outside the lunar table.
QString agendaLine(const Day& day);

// How a lunar birthday or anniversary is named: the month it recurs in (a leap month's
// ordinary namesake) and its day, "农历八月十五".
QString recurringDateText(const LunarDate& date);

} // namespace kelmo::LunarTexts
