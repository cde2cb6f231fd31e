#include "model/lunar/ChineseCalendar.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace kelmo::ChineseCalendar {

namespace {

struct LunarYearRecord {
    int newYearMonth;
    int newYearDay;
    int leapMonth;
    unsigned longMonths; // bit i: the i-th month of the year has 30 days
};
using SolarTermDays = std::array<std::uint8_t, 24>;

#include "model/lunar/ChineseCalendarTable.inc"

constexpr int yearCount = lastLunarYear - firstLunarYear + 1;
static_assert(std::size(lunarYears) == yearCount);
static_assert(std::size(solarTermDays) == yearCount);

// Each lunar year's months as serial day numbers (days since 1970-01-01): start[i] is the first
// day of the i-th month, start[count] the first day of the next year.
struct YearMonths {
    std::array<std::int32_t, 14> start{};
    int count = 0;
    int leapMonth = 0;
};

constexpr std::int32_t serial(int year, int month, int day) {
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / month / day).time_since_epoch().count();
}

constexpr std::array<YearMonths, yearCount> yearTable = [] {
    std::array<YearMonths, yearCount> years{};
    for (int i = 0; i < yearCount; ++i) {
        const LunarYearRecord& record = lunarYears[i];
        YearMonths& months = years[i];
        months.leapMonth = record.leapMonth;
        months.count = record.leapMonth ? 13 : 12;
        months.start[0] = serial(firstLunarYear + i, record.newYearMonth, record.newYearDay);
        for (int m = 0; m < months.count; ++m)
            months.start[m + 1] = months.start[m] + ((record.longMonths >> m) & 1 ? 30 : 29);
    }
    return years;
}();

// Each year ends where the next one begins: the table has no gap and no overlap.
static_assert([] {
    for (int i = 0; i + 1 < yearCount; ++i) {
        if (yearTable[i].start[yearTable[i].count] != yearTable[i + 1].start[0])
            return false;
    }
    return true;
}());

constexpr std::int32_t firstSerial = yearTable.front().start[0];
constexpr std::int32_t endSerial = yearTable.back().start[yearTable.back().count];

std::optional<std::chrono::year_month_day> gregorian(const Day& day) {
    if (day.year < 1 || day.year > 9999 || day.month < 1 || day.month > 12 || day.day < 1 ||
        day.day > 31)
        return std::nullopt;
    const std::chrono::year_month_day date(std::chrono::year(int(day.year)),
                                           std::chrono::month(unsigned(day.month)),
                                           std::chrono::day(unsigned(day.day)));
    if (!date.ok())
        return std::nullopt;
    return date;
}

Day dayOf(std::int32_t serialDay) {
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(serialDay))};
    return Day(int(date.year()), unsigned(date.month()), unsigned(date.day()));
}

const YearMonths* monthsOf(int year) {
    if (year < firstLunarYear || year > lastLunarYear)
        return nullptr;
    return &yearTable[size_t(year - firstLunarYear)];
}

// The position of a month within its year: the leap month follows the month it repeats.
int sequenceIndex(const YearMonths& months, int month, bool leap) {
    const bool afterLeap = months.leapMonth != 0 && (leap || month > months.leapMonth);
    return month - 1 + (afterLeap ? 1 : 0);
}

} // namespace

Day firstDay() {
    return dayOf(firstSerial);
}

Day lastDay() {
    return dayOf(endSerial - 1);
}

std::optional<LunarDate> fromGregorian(const Day& day) {
    const std::optional<std::chrono::year_month_day> date = gregorian(day);
    if (!date)
        return std::nullopt;
    const std::int32_t serialDay = std::chrono::sys_days(*date).time_since_epoch().count();
    if (serialDay < firstSerial || serialDay >= endSerial)
        return std::nullopt;

    // A lunar year begins between 21 January and 20 February, so a day belongs to the lunar
    // year of its own Gregorian year or to the one before.
    int year = int(day.year);
    if (year > lastLunarYear || serialDay < monthsOf(year)->start[0])
        --year;
    const YearMonths& months = *monthsOf(year);
    // Months last 29 or 30 days: the month is the one a 30-day count reaches or the next.
    int index = (serialDay - months.start[0]) / 30;
    while (serialDay >= months.start[index + 1])
        ++index;

    LunarDate lunar;
    lunar.year = year;
    lunar.leap = months.leapMonth != 0 && index == months.leapMonth;
    lunar.month = index + 1 - (months.leapMonth != 0 && index >= months.leapMonth ? 1 : 0);
    lunar.day = serialDay - months.start[index] + 1;
    return lunar;
}

std::optional<Day> toGregorian(const LunarDate& date) {
    const int length = monthLength(date.year, date.month, date.leap);
    if (date.day < 1 || date.day > length)
        return std::nullopt;
    const YearMonths& months = *monthsOf(date.year);
    return dayOf(months.start[sequenceIndex(months, date.month, date.leap)] + date.day - 1);
}

int leapMonth(int year) {
    const YearMonths* months = monthsOf(year);
    return months ? months->leapMonth : 0;
}

int monthLength(int year, int month, bool leap) {
    const YearMonths* months = monthsOf(year);
    if (!months || month < 1 || month > 12 || (leap && month != months->leapMonth))
        return 0;
    const int index = sequenceIndex(*months, month, leap);
    return months->start[index + 1] - months->start[index];
}

std::optional<SolarTerm> solarTerm(const Day& day) {
    if (day.year < firstLunarYear || day.year > lastLunarYear || day.month < 1 || day.month > 12)
        return std::nullopt;
    const SolarTermDays& days = solarTermDays[size_t(day.year - firstLunarYear)];
    const int first = int(day.month - 1) * 2;
    for (int index : {first, first + 1}) {
        if (days[size_t(index)] == day.day)
            return SolarTerm(index);
    }
    return std::nullopt;
}

} // namespace kelmo::ChineseCalendar
