#include "model/lunar/LunarTexts.h"

#include <array>

namespace kelmo::LunarTexts {

namespace {

constexpr std::array<const char16_t*, 12> monthNames{u"正月", u"二月", u"三月", u"四月",
                                                     u"五月", u"六月", u"七月", u"八月",
                                                     u"九月", u"十月", u"冬月", u"腊月"};
constexpr std::array<const char16_t*, 10> digits{u"一", u"二", u"三", u"四", u"五",
                                                 u"六", u"七", u"八", u"九", u"十"};
constexpr std::array<const char16_t*, 24> termNames{
    u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨",
    u"立夏", u"小满", u"芒种", u"夏至", u"小暑", u"大暑", u"立秋", u"处暑",
    u"白露", u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至"};

struct DatedFestival {
    int month;
    int day;
    const char16_t* name;
};
constexpr std::array<DatedFestival, 8> lunarFestivals{{{1, 1, u"春节"},
                                                       {1, 15, u"元宵节"},
                                                       {5, 5, u"端午节"},
                                                       {7, 7, u"七夕"},
                                                       {7, 15, u"中元节"},
                                                       {8, 15, u"中秋节"},
                                                       {9, 9, u"重阳节"},
                                                       {12, 8, u"腊八节"}}};
constexpr std::array<DatedFestival, 9> gregorianFestivals{{{1, 1, u"元旦"},
                                                           {3, 8, u"妇女节"},
                                                           {5, 1, u"劳动节"},
                                                           {5, 4, u"青年节"},
                                                           {6, 1, u"儿童节"},
                                                           {7, 1, u"建党节"},
                                                           {8, 1, u"建军节"},
                                                           {9, 10, u"教师节"},
                                                           {10, 1, u"国庆节"}}};

// The last day of a lunar year's last month: 腊月, or 闰腊月 when the year has one.
bool isNewYearsEve(const LunarDate& date) {
    if (date.month != 12 || date.leap != (ChineseCalendar::leapMonth(date.year) == 12))
        return false;
    return date.day == ChineseCalendar::monthLength(date.year, date.month, date.leap);
}

QString festival(const Day& day, const LunarDate& date) {
    if (!date.leap) {
        for (const DatedFestival& festival : lunarFestivals) {
            if (festival.month == date.month && festival.day == date.day)
                return QString::fromUtf16(festival.name);
        }
    }
    if (isNewYearsEve(date))
        return QStringLiteral("除夕");
    for (const DatedFestival& festival : gregorianFestivals) {
        if (festival.month == day.month && festival.day == day.day)
            return QString::fromUtf16(festival.name);
    }
    return {};
}

// The festival, else the solar term of the day; empty when it has neither.
QString festivalOrTerm(const Day& day, const LunarDate& date) {
    QString text = festival(day, date);
    if (text.isEmpty()) {
        if (const std::optional<SolarTerm> term = ChineseCalendar::solarTerm(day))
            text = solarTermName(*term);
    }
    return text;
}

} // namespace

QString monthName(int month, bool leap) {
    if (month < 1 || month > 12)
        return {};
    const QString name = QString::fromUtf16(monthNames[size_t(month - 1)]);
    return leap ? QStringLiteral("闰") + name : name;
}

QString dayName(int day) {
    if (day < 1 || day > 30)
        return {};
    const auto digit = [](int n) {
        return QString::fromUtf16(digits[size_t(n - 1)]);
    };
    if (day <= 10)
        return QStringLiteral("初") + digit(day);
    if (day < 20)
        return QStringLiteral("十") + digit(day - 10);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + digit(day - 20);
    return QStringLiteral("三十");
}

QString solarTermName(SolarTerm term) {
    return QString::fromUtf16(termNames[size_t(term)]);
}

QString festival(const Day& day) {
    const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(day);
    return date ? festival(day, *date) : QString();
}

CalendarLine calendarLine(const Day& day) {
    const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(day);
    if (!date)
        return {};
    if (QString special = festivalOrTerm(day, *date); !special.isEmpty())
        return {std::move(special), true};
    if (date->day == 1)
        return {monthName(date->month, date->leap), false};
    return {dayName(date->day), false};
}

QString agendaLine(const Day& day) {
    const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(day);
    if (!date)
        return {};
    QString line = QStringLiteral("农历") + monthName(date->month, date->leap) + dayName(date->day);
    if (const QString special = festivalOrTerm(day, *date); !special.isEmpty())
        line += QLatin1Char(' ') + special;
    return line;
}

QString recurringDateText(const LunarDate& date) {
    return QStringLiteral("农历") + monthName(date.month, false) + dayName(date.day);
}

} // namespace kelmo::LunarTexts
