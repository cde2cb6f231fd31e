/*
 * Times DayLogic's date rules, Day::date and Calendar::current against a New York calendar, each
 * benchmark on its own. The item-based ones draw from a varied collection of 1 000 or 10 000 items
 * that is built before timing starts.
 */
#include "model/DayLogic.h"
#include "support/BenchDocuments.h"

#include <QTimeZone>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace kelmo;

namespace {

// A function-local static, so it is built once and shared by every benchmark; only the first call
// pays for the time zone.
const Calendar& newYork() {
    static const Calendar calendar(QTimeZone("America/New_York"));
    return calendar;
}

void BM_NextOccurrence(benchmark::State& state) {
    const QList<DayItem> items = bench::variedDocument(1000).items;
    const Day from(2024, 3, 10);
    qsizetype i = 0;
    for (auto _ : state) {
        auto next = DayLogic::nextOccurrence(items[i], from, newYork());
        benchmark::DoNotOptimize(next);
        // Walks the 1 000 items round and round, so every kind of item in the collection is timed,
        // not just one.
        i = (i + 1) % items.size();
    }
}
BENCHMARK(BM_NextOccurrence);

// The comparison a list sorted by next occurrence makes, over 10 000 items.
void BM_SortByNextOccurrence(benchmark::State& state) {
    const QList<DayItem> items = bench::variedDocument(10000).items;
    const Day from(2024, 3, 10);
    for (auto _ : state) {
        QList<DayItem> sorted = items;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const DayItem& a, const DayItem& b) {
            const auto x = DayLogic::nextOccurrence(a, from, newYork());
            const auto y = DayLogic::nextOccurrence(b, from, newYork());
            // Items with a next occurrence sort before those without; two without compare equal,
            // and stable_sort keeps their order.
            if (x.has_value() != y.has_value())
                return x.has_value();
            return x && *x < *y;
        });
        benchmark::DoNotOptimize(sorted.constData());
    }
}
BENCHMARK(BM_SortByNextOccurrence)->Unit(benchmark::kMillisecond);

void BM_Days(benchmark::State& state) {
    // The two days straddle 10 March 2024, when New York moved its clocks forward, so the day
    // between them is 23 hours long.
    const Day from(2024, 3, 9);
    const Day to(2024, 3, 11);
    for (auto _ : state)
        benchmark::DoNotOptimize(DayLogic::days(to, from, newYork()));
}
BENCHMARK(BM_Days);

void BM_DayDate(benchmark::State& state) {
    const Day day(2024, 3, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(day.date(newYork()));
}
BENCHMARK(BM_DayDate);

void BM_ValidateItem(benchmark::State& state) {
    const QList<DayItem> items = bench::variedDocument(1000).items;
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DayLogic::validate(items[i], newYork()));
        i = (i + 1) % items.size();
    }
}
BENCHMARK(BM_ValidateItem);

void BM_CurrentCalendar(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Calendar::current());
}
BENCHMARK(BM_CurrentCalendar);

} // namespace

BENCHMARK_MAIN();
