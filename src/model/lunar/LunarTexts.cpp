/*
 * Turns lunar dates, solar terms and festival rules into the Chinese texts that the calendar
 * shows. dayLabels, calendarLine and agendaLine first convert a Gregorian day with
 * ChineseCalendar::fromGregorian, and each gives an empty result outside the table. The shared
 * labels helper gathers the lunar festivals, the Gregorian ones and the solar term in one fixed
 * order. calendarLine then shapes that list for the month grid, and agendaLine shapes it for the
 * agenda. Every name comes from a constant UTF-16 table, indexed by month, by digit or by
 * SolarTerm value.
 */
#include "model/lunar/LunarTexts.h"

#include <QDate>
#include <array>

namespace kelmo::LunarTexts {

namespace {

// Indexed by month - 1 in monthName.
constexpr std::array<const char16_t*, 12> monthNames{u"正月", u"二月", u"三月", u"四月",
                                                     u"五月", u"六月", u"七月", u"八月",
                                                     u"九月", u"十月", u"冬月", u"腊月"};
// digits[n - 1] is the character for n, from 1 to 10, and dayName builds every day name from
// these.
constexpr std::array<const char16_t*, 10> digits{u"一", u"二", u"三", u"四", u"五",
                                                 u"六", u"七", u"八", u"九", u"十"};
// Kept in the order of the SolarTerm enumerators, so solarTermName can index by the enum's value.
constexpr std::array<const char16_t*, 24> termNames{
    u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨",
    u"立夏", u"小满", u"芒种", u"夏至", u"小暑", u"大暑", u"立秋", u"处暑",
    u"白露", u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至"};

// A festival fixed to a month and day of one calendar: the lunar list is matched against LunarDate
// fields, the Gregorian list against Day fields.
struct DatedFestival {
    int month;
    int day;
    const char16_t* name;
};
// Matched only in ordinary months, so 闰五月初五 gets no 端午节.
constexpr std::array<DatedFestival, 12> lunarFestivals{{{1, 1, u"春节"},
                                                        {1, 15, u"元宵节"},
                                                        {2, 2, u"龙抬头"},
                                                        {3, 3, u"上巳"},
                                                        {5, 5, u"端午节"},
                                                        {7, 7, u"七夕"},
                                                        {7, 15, u"中元节"},
                                                        {8, 15, u"中秋节"},
                                                        {9, 9, u"重阳节"},
                                                        {10, 1, u"寒衣"},
                                                        {10, 15, u"下元"},
                                                        {12, 8, u"腊八节"}}};
// The entries for 青年节 and 儿童节 also fix where 母亲节 and 父亲节 go in the list, right after them.
constexpr std::array<DatedFestival, 11> gregorianFestivals{{{1, 1, u"元旦"},
                                                            {2, 14, u"情人节"},
                                                            {3, 8, u"妇女节"},
                                                            {5, 1, u"劳动节"},
                                                            {5, 4, u"青年节"},
                                                            {6, 1, u"儿童节"},
                                                            {7, 1, u"建党节"},
                                                            {8, 1, u"建军节"},
                                                            {9, 10, u"教师节"},
                                                            {10, 1, u"国庆节"},
                                                            {12, 25, u"圣诞节"}}};

// The last day of a lunar year's last month: 腊月, or 闰腊月 when the year has one.
bool isNewYearsEve(const LunarDate& date) {
    // date.leap must match whether the year's leap month is 12: with a 闰腊月 only its days can be
    // the eve, without one only those of ordinary 腊月.
    if (date.month != 12 || date.leap != (ChineseCalendar::leapMonth(date.year) == 12))
        return false;
    // monthLength gives 29 or 30, so the eve is 廿九 in a short month and 三十 in a long one.
    return date.day == ChineseCalendar::monthLength(date.year, date.month, date.leap);
}

// The n-th Sunday of a Gregorian month.
bool isNthSunday(const QDate& date, int month, int n) {
    // dayOfWeek 7 is Sunday; days 1 to 7 give (day - 1) / 7 == 0 and days 8 to 14 give 1, so n = 2
    // means a Sunday from the 8th to the 14th.
    return date.month() == month && date.dayOfWeek() == 7 && (date.day() - 1) / 7 == n - 1;
}

// `date` must be the lunar date of `day`; the order of appends here is the order callers show.
QStringList labels(const Day& day, const LunarDate& date, SmallNewYear smallNewYear) {
    QStringList labels;
    const std::optional<QDate> gregorian = day.gregorianDate();
    // In a leap month, which repeats the number of an ordinary one, the lunar festivals, 寒食 and 小年
    // are all skipped.
    if (!date.leap) {
        for (const DatedFestival& festival : lunarFestivals) {
            if (festival.month == date.month && festival.day == date.day)
                labels.append(QString::fromUtf16(festival.name));
        }
        // 寒食 falls on the day before 清明, wherever that is in the lunar month.
        if (gregorian) {
            // Looks up the following Gregorian day; outside 1900 to 2100 solarTerm gives nothing,
            // which compares unequal to clearAndBright.
            const QDate next = gregorian->addDays(1);
            if (ChineseCalendar::solarTerm(Day(next.year(), next.month(), next.day())) ==
                SolarTerm::clearAndBright)
                labels.append(QStringLiteral("寒食"));
        }
        const int smallNewYearDay = smallNewYear == SmallNewYear::south ? 24 : 23;
        if (date.month == 12 && date.day == smallNewYearDay)
            labels.append(QStringLiteral("小年"));
    }
    // Tested outside the leap check because the eve may fall in 闰腊月.
    if (isNewYearsEve(date))
        labels.append(QStringLiteral("除夕"));
    for (const DatedFestival& festival : gregorianFestivals) {
        if (festival.month == day.month && festival.day == day.day)
            labels.append(QString::fromUtf16(festival.name));
        // Added while the loop is at 青年节's entry and not only on 4 May: the entry just fixes the
        // position in the list.
        if (festival.month == 5 && festival.day == 4 && gregorian && isNthSunday(*gregorian, 5, 2))
            labels.append(QStringLiteral("母亲节"));
        if (festival.month == 6 && festival.day == 1 && gregorian && isNthSunday(*gregorian, 6, 3))
            labels.append(QStringLiteral("父亲节"));
    }
    // The term comes last, so calendarLine shows it only when no festival shares the day.
    if (const std::optional<SolarTerm> term = ChineseCalendar::solarTerm(day))
        labels.append(solarTermName(*term));
    return labels;
}

} // namespace

QString monthName(int month, bool leap) {
    if (month < 1 || month > 12)
        return {};
    const QString name = QString::fromUtf16(monthNames[size_t(month - 1)]);
    // monthName(6, true) gives 闰六月.
    return leap ? QStringLiteral("闰") + name : name;
}

QString dayName(int day) {
    if (day < 1 || day > 30)
        return {};
    // Maps 1 to 10 to its character; each call below keeps n in that range.
    const auto digit = [](int n) {
        return QString::fromUtf16(digits[size_t(n - 1)]);
    };
    if (day <= 10)
        return QStringLiteral("初") + digit(day);
    // 11 to 19 are 十 plus the units digit: 15 gives 十五.
    if (day < 20)
        return QStringLiteral("十") + digit(day - 10);
    if (day == 20)
        return QStringLiteral("二十");
    // 21 to 29 use 廿 for twenty: 23 gives 廿三.
    if (day < 30)
        return QStringLiteral("廿") + digit(day - 20);
    return QStringLiteral("三十");
}

QString solarTermName(SolarTerm term) {
    return QString::fromUtf16(termNames[size_t(term)]);
}

QStringList dayLabels(const Day& day, SmallNewYear smallNewYear) {
    const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(day);
    return date ? labels(day, *date, smallNewYear) : QStringList();
}

CalendarLine calendarLine(const Day& day, SmallNewYear smallNewYear) {
    const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(day);
    if (!date)
        return {};
    QStringList all = labels(day, *date, smallNewYear);
    // isFestivalOrTerm is set whenever any label exists; isSolarTerm only when that first label is
    // the term's own name.
    if (!all.isEmpty()) {
        const std::optional<SolarTerm> term = ChineseCalendar::solarTerm(day);
        const bool isTerm = term && solarTermName(*term) == all.first();
        return {all.first(), true, std::move(all), isTerm};
    }
    // With no label, the first day of a month shows the month's name, 闰 included, in place of 初一.
    if (date->day == 1)
        return {monthName(date->month, date->leap), false, {}};
    return {dayName(date->day), false, {}};
}

QString agendaLine(const Day& day, SmallNewYear smallNewYear) {
    const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(day);
    if (!date)
        return {};
    // 15th of the 8th month gives "农历八月十五", before any labels.
    QString line = QStringLiteral("农历") + monthName(date->month, date->leap) + dayName(date->day);
    for (const QString& label : labels(day, *date, smallNewYear))
        line += QLatin1Char(' ') + label;
    return line;
}

QString recurringDateText(const LunarDate& date) {
    // Always the ordinary month, as LunarRecurrence brings a leap-month date back in its namesake.
    return QStringLiteral("农历") + monthName(date.month, false) + dayName(date.day);
}

} // namespace kelmo::LunarTexts
