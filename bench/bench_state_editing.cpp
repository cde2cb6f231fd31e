// What one edit costs the UI thread: AppState::save, remove and the toggles on a loaded
// document of 1 000, 10 000 and 100 000 items. The time is what the operation takes before it
// returns, which is how long the window waits; the views' own redraw is not included.
#include "state/AppState.h"
#include "support/BenchDocuments.h"
#include "support/BenchState.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace kelmo;

namespace {

// A fixed number of edits: each is followed by its write (not timed), which at 100 000 items
// takes far longer than the edit itself.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
    b->Iterations(30);
}

struct LoadedState {
    explicit LoadedState(int count)
        : state(bench::loadedState(directory.path(), bench::openTasks(count),
                                   QTimeZone("America/New_York"))) {}
    QTemporaryDir directory;
    std::unique_ptr<AppState> state;
};

// Lets whatever the state handed to the event loop run between two edits, as the window does.
void settle(AppState& state) {
    QCoreApplication::processEvents();
    state.waitForWrites();
}

// Changes the note of an item in the middle of the list.
void BM_SaveExisting(benchmark::State& run) {
    LoadedState loaded(int(run.range(0)));
    AppState& state = *loaded.state;
    const qsizetype middle = state.items().size() / 2;
    int round = 0;
    for (auto _ : run) {
        DayItem item = state.items().at(middle);
        item.note = QStringLiteral("第 %1 次修改").arg(++round);
        if (!state.save(item))
            run.SkipWithError("save failed");
        run.PauseTiming();
        settle(state);
        run.ResumeTiming();
    }
}
BENCHMARK(BM_SaveExisting)->Apply(sizes);

// Adds a new item at the end, then (untimed) removes it again so the size stays put.
void BM_SaveNew(benchmark::State& run) {
    LoadedState loaded(int(run.range(0)));
    AppState& state = *loaded.state;
    for (auto _ : run) {
        DayItem item;
        item.title = QStringLiteral("新的一件小事");
        if (!state.save(item))
            run.SkipWithError("save failed");
        run.PauseTiming();
        settle(state);
        state.remove(state.items().last());
        settle(state);
        run.ResumeTiming();
    }
}
BENCHMARK(BM_SaveNew)->Apply(sizes);

// Removes the first item (the costliest place to remove from), then (untimed) puts it back.
void BM_RemoveFirst(benchmark::State& run) {
    LoadedState loaded(int(run.range(0)));
    AppState& state = *loaded.state;
    for (auto _ : run) {
        const DayItem first = state.items().first();
        state.remove(first);
        run.PauseTiming();
        settle(state);
        state.save(first);
        settle(state);
        run.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveFirst)->Apply(sizes);

// Marks (or completes) an item in the middle of the list, and again at the next round.
void BM_Toggle(benchmark::State& run, void (AppState::*toggle)(const DayItem&)) {
    LoadedState loaded(int(run.range(0)));
    AppState& state = *loaded.state;
    const qsizetype middle = state.items().size() / 2;
    for (auto _ : run) {
        (state.*toggle)(state.items().at(middle));
        run.PauseTiming();
        settle(state);
        run.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_Toggle, important, &AppState::toggleImportant)->Apply(sizes);
BENCHMARK_CAPTURE(BM_Toggle, completed, &AppState::toggleCompleted)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
