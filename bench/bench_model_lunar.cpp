/*
 * Times the Chinese lunar calendar paths: the next occurrence of lunar birthdays seen from
 * Shanghai, conversion of Gregorian days, and the lunar line under each day of a six-week month
 * grid.
 */
#include "model/DayLogic.h"
#include "model/lunar/ChineseCalendar.h"
#include "model/lunar/LunarTexts.h"
#include "support/BenchDocuments.h"

#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace kelmo;

namespace {

void BM_LunarNextOccurrence(benchmark::State& state) {
    const QList<DayItem> items = bench::birthdays(1000, CalendarSystem::chinese).items;
    const Calendar calendar(QTimeZone("Asia/Shanghai"));
    const Day from(2025, 3, 10);
    qsizetype i = 0;
    for (auto _ : state) {
        auto next = DayLogic::nextOccurrence(items[i], from, calendar);
        benchmark::DoNotOptimize(next);
        i = (i + 1) % items.size();
    }
}
BENCHMARK(BM_LunarNextOccurrence);

void BM_FromGregorian(benchmark::State& state) {
    Day day(2025, 1, 1);
    int i = 0;
    for (auto _ : state) {
        // Years run from 1901 to 2099 and days stop at 28, so every day made is valid in any
        // month; at i = 13 it is 14 February 1914.
        day.year = 1901 + i % 199;
        day.month = 1 + i % 12;
        day.day = 1 + i % 28;
        auto lunar = ChineseCalendar::fromGregorian(day);
        benchmark::DoNotOptimize(lunar);
        ++i;
    }
}
BENCHMARK(BM_FromGregorian);

// The second lines of a whole month grid: six weeks of days.
void BM_MonthGridLunarLines(benchmark::State& state) {
    const QDate first(2025, 7, 1);
    for (auto _ : state) {
        for (int i = 0; i < 42; ++i) {
            // addDays carries over month ends: i = 31 gives 1 August, and the 42 days reach 11
            // August.
            const QDate date = first.addDays(i);
            auto line = LunarTexts::calendarLine(Day(date.year(), date.month(), date.day()));
            benchmark::DoNotOptimize(line);
        }
    }
}
BENCHMARK(BM_MonthGridLunarLines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
