#pragma once

#include "model/Day.h"
#include "model/lunar/ChineseCalendar.h"

#include <QString>
#include <QStringList>

namespace kelmo::LunarTexts {

// "正月", "二月" … "十月", "冬月", "腊月"; a leap month is "闰" + the name ("闰六月").
QString monthName(int month, bool leap);
// "初一" … "初十", "十一" … "二十", "廿一" … "廿九", "三十".
QString dayName(int day);
// "小寒" … "冬至".
QString solarTermName(SolarTerm term);

// Which day of 腊月 is 小年: 廿三 in the north, 廿四 in the south.
enum class SmallNewYear { north, south };

// Every label of a day, in a fixed order: the lunar festivals (春节, 元宵节, 龙抬头, 上巳, 端午节,
// 七夕, 中元节, 中秋节, 重阳节, 寒衣, 下元, 腊八节, 寒食 on the day before 清明, 小年, 除夕 on the
// last day of the year), then the Gregorian ones (元旦, 情人节, 妇女节, 劳动节, 青年节, 母亲节 on
// the second Sunday of May, 儿童节, 父亲节 on the third Sunday of June, 建党节, 建军节, 教师节,
// 国庆节, 圣诞节), then the solar term. Days outside the lunar table have none.
QStringList dayLabels(const Day& day, SmallNewYear smallNewYear = SmallNewYear::north);

// What the month grid shows under a day's number: the first of its labels, else the month's
// name on its first day, else the day's name. Empty outside the lunar table.
struct CalendarLine {
    QString text;
    bool isFestivalOrTerm = false;
    // Every label of the day, for what a screen reader says; `text` is the first.
    QStringList labels;
    // Of the two, a solar term.
    bool isSolarTerm = false;
};
CalendarLine calendarLine(const Day& day, SmallNewYear smallNewYear = SmallNewYear::north);

// The agenda's line for a day: "农历冬月初九", followed by every label of the day, each after a
// space ("农历八月十五 中秋节 国庆节"). Empty outside the lunar table.
QString agendaLine(const Day& day, SmallNewYear smallNewYear = SmallNewYear::north);

// How a lunar birthday or anniversary is named: the month it recurs in (a leap month's
// ordinary namesake) and its day, "农历八月十五".
QString recurringDateText(const LunarDate& date);

} // namespace kelmo::LunarTexts
