#include "state/AppState.h"
#include "state/ItemSearch.h"
#include "state/SectionOrders.h"
#include "support/BenchDocuments.h"
#include "support/BenchState.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace kelmo;

namespace {

// A state loaded from a real data file holding `document`.
struct LoadedState {
    explicit LoadedState(const DayDocument& document)
        : state(bench::loadedState(directory.path(), document, QTimeZone("America/New_York"))) {}
    QTemporaryDir directory;
    std::unique_ptr<AppState> state;
};

// The list of the state's section made from all items, as on the first look at it: the state
// keeps the list it made, and a look again only copies it.
QList<DayItem> listedAfresh(const AppState& state) {
    SectionOrders orders;
    const std::vector<qsizetype> positions = orders.positions(
        state.items(), state.documentRevision(), state.itemChanges(), state.section(),
        ItemSearch(state.query()), state.currentDay(), state.calendar());
    QList<DayItem> listed;
    listed.reserve(qsizetype(positions.size()));
    for (const qsizetype position : positions)
        listed.append(state.items().at(position));
    return listed;
}

void BM_VisibleTasksWithQuery(benchmark::State& state, const char* query) {
    LoadedState loaded(bench::openTasks(10000));
    loaded.state->setSection(AppSection::tasks);
    loaded.state->setQuery(QString::fromUtf8(query));
    std::size_t shown = 0;
    for (auto _ : state) {
        const QList<DayItem> visible = listedAfresh(*loaded.state);
        shown = std::size_t(visible.size());
        benchmark::DoNotOptimize(visible.constData());
    }
    state.counters["shown"] = double(shown);
}
// Matches about a sixth of the items, inside long notes.
BENCHMARK_CAPTURE(BM_VisibleTasksWithQuery, rare_latin, "X")->Unit(benchmark::kMillisecond);
// Matches nothing: every title and note is searched to its end.
BENCHMARK_CAPTURE(BM_VisibleTasksWithQuery, no_match, "不存在")->Unit(benchmark::kMillisecond);
// Matches an eighth of the items in a title that has to be case-folded ("Pay ...").
BENCHMARK_CAPTURE(BM_VisibleTasksWithQuery, folded_latin, "pay")->Unit(benchmark::kMillisecond);
// Matches every item, so that all 10 000 are sorted.
BENCHMARK_CAPTURE(BM_VisibleTasksWithQuery, all_match, "")->Unit(benchmark::kMillisecond);

// The tasks list looked at again after each edit of one item (marked important or not): the
// list kept from the look before follows the edit.
void BM_VisibleTasksAfterOneEdit(benchmark::State& state) {
    LoadedState loaded(bench::openTasks(10000));
    AppState& app = *loaded.state;
    app.setSection(AppSection::tasks);
    benchmark::DoNotOptimize(app.visiblePositions().data());
    qsizetype next = 0;
    for (auto _ : state) {
        app.toggleImportant(app.items().at(next));
        next = (next + 997) % app.items().size();
        const std::vector<qsizetype> positions = app.visiblePositions();
        benchmark::DoNotOptimize(positions.data());
    }
    app.waitForWrites();
}
BENCHMARK(BM_VisibleTasksAfterOneEdit)->Unit(benchmark::kMillisecond);

void BM_VisibleCalendarDay(benchmark::State& state) {
    LoadedState loaded(bench::variedDocument(10000));
    loaded.state->setSection(AppSection::calendar);
    loaded.state->setSelectedDay(Day(2025, 3, 14));
    std::size_t shown = 0;
    for (auto _ : state) {
        const QList<DayItem> visible = loaded.state->visibleItems();
        shown = std::size_t(visible.size());
        benchmark::DoNotOptimize(visible.constData());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_VisibleCalendarDay)->Unit(benchmark::kMillisecond);

// The upcoming-days panel and the reminders sort the recurring items by next occurrence.
void BM_SortedRecurring(benchmark::State& state) {
    LoadedState loaded(bench::variedDocument(10000));
    QList<DayItem> recurring;
    for (const DayItem& item : loaded.state->items()) {
        if (item.kind != ItemKind::task)
            recurring << item;
    }
    for (auto _ : state) {
        const QList<DayItem> sorted = loaded.state->sorted(recurring);
        benchmark::DoNotOptimize(sorted.constData());
    }
    state.counters["items"] = double(recurring.size());
}
BENCHMARK(BM_SortedRecurring)->Unit(benchmark::kMillisecond);

// The anniversaries list with 10 000 birthdays: all of them pass and are sorted by their next
// occurrence, Gregorian or lunar.
void BM_VisibleBirthdays(benchmark::State& state, CalendarSystem calendar) {
    LoadedState loaded(bench::birthdays(10000, calendar));
    loaded.state->setSection(AppSection::anniversaries);
    std::size_t shown = 0;
    for (auto _ : state) {
        const QList<DayItem> visible = listedAfresh(*loaded.state);
        shown = std::size_t(visible.size());
        benchmark::DoNotOptimize(visible.constData());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK_CAPTURE(BM_VisibleBirthdays, gregorian, CalendarSystem::gregorian)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VisibleBirthdays, lunar, CalendarSystem::chinese)
    ->Unit(benchmark::kMillisecond);

// The calendar's agenda with 10 000 birthdays: each is tested against the selected day.
void BM_VisibleCalendarDayOfBirthdays(benchmark::State& state, CalendarSystem calendar) {
    LoadedState loaded(bench::birthdays(10000, calendar));
    loaded.state->setSection(AppSection::calendar);
    loaded.state->setSelectedDay(Day(2025, 10, 6));
    std::size_t shown = 0;
    for (auto _ : state) {
        const QList<DayItem> visible = loaded.state->visibleItems();
        shown = std::size_t(visible.size());
        benchmark::DoNotOptimize(visible.constData());
    }
    state.counters["shown"] = double(shown);
}
BENCHMARK_CAPTURE(BM_VisibleCalendarDayOfBirthdays, gregorian, CalendarSystem::gregorian)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VisibleCalendarDayOfBirthdays, lunar, CalendarSystem::chinese)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
