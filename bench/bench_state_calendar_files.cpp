// Calendar-file export and import of whole collections, as the file menu runs them: every
// item written to an .ics file; and an .ics file read, parsed, checked against the stored
// items and stored with one save into an empty data folder.
#include "state/AppState.h"
#include "storage/ical/CalendarExport.h"
#include "storage/ical/CalendarFile.h"
#include "storage/ical/CalendarImport.h"
#include "storage/ical/ImportPlan.h"
#include "support/BenchDocuments.h"
#include "support/BenchState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>

using namespace kelmo;

namespace {

const QTimeZone zone("Asia/Shanghai");
constexpr Day today(2025, 3, 10);

// Ten runs, reported as their median, least and greatest time.
void repeated(benchmark::internal::Benchmark* b) {
    b->Repetitions(10)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) {
            return *std::max_element(v.begin(), v.end());
        });
}

void runs(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
    repeated(b);
}

// The varied items with one birthday or anniversary in five kept by the lunar calendar, as a
// family calendar may have them: each of those is written as twenty events.
DayDocument withLunarShare(int count) {
    DayDocument document = bench::variedDocument(count);
    int yearly = 0;
    for (DayItem& item : document.items) {
        if (item.kind != ItemKind::task && yearly++ % 5 == 0)
            item.calendar = CalendarSystem::chinese;
    }
    return document;
}

void BM_ExportToFile(benchmark::State& state) {
    QTemporaryDir folder;
    const DayDocument document = bench::variedDocument(int(state.range(0)));
    const QString path = folder.filePath(QStringLiteral("栖页.ics"));
    for (auto _ : state) {
        if (!CalendarFile::write(path, CalendarExport::encode(document.items, today)))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_ExportToFile)->Apply(runs);

// Up to the preview: read, parse, compare with the stored items.
void BM_ImportPreview(benchmark::State& state) {
    QTemporaryDir folder;
    const DayDocument stored = bench::variedDocument(int(state.range(0)));
    const QString path = folder.filePath(QStringLiteral("家庭.ics"));
    if (!CalendarFile::write(path, CalendarExport::encode(stored.items, today)))
        state.SkipWithError("write failed");
    const Calendar calendar(zone);
    for (auto _ : state) {
        auto read = CalendarImport::decode(*CalendarFile::read(path), calendar, 0);
        const ImportPlan plan(stored.items, std::move(*read));
        benchmark::DoNotOptimize(plan.total(false));
    }
}
BENCHMARK(BM_ImportPreview)->Apply(runs);

// The whole import into an empty data folder: preview, then one validated, atomic save.
void BM_ImportAndStore(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("家庭.ics"));
    if (!CalendarFile::write(
            path, CalendarExport::encode(bench::variedDocument(int(state.range(0))).items, today)))
        state.SkipWithError("write failed");
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString data = folder.filePath(QStringLiteral("data-%1").arg(run++));
        const std::unique_ptr<AppState> app = bench::loadedState(data, DayDocument{}, zone);
        state.ResumeTiming();
        auto read = CalendarImport::decode(*CalendarFile::read(path), app->calendar(), 0);
        const ImportPlan plan(app->items(), std::move(*read));
        if (!app->addItems(plan.items(false)))
            state.SkipWithError("import failed");
        state.PauseTiming();
        QDir(data).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportAndStore)->Apply(runs);

// Lunar birthdays only, each written as twenty single events: the heaviest items to move.
DayDocument lunarBirthdays(int count) {
    return bench::birthdays(count, CalendarSystem::chinese);
}

// Export of collections with items kept by the lunar calendar, which are written as many
// events each: a family calendar's share of them, and nothing but them. The counter is the
// size of the file.
void BM_ExportLunar(benchmark::State& state, DayDocument (*collection)(int)) {
    QTemporaryDir folder;
    const DayDocument document = collection(int(state.range(0)));
    const QString path = folder.filePath(QStringLiteral("栖页.ics"));
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray text = CalendarExport::encode(document.items, today);
        size = text.size();
        if (!CalendarFile::write(path, text))
            state.SkipWithError("write failed");
    }
    state.counters["MB"] = double(size) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_ExportLunar, share, withLunarShare)->Apply(runs);
BENCHMARK_CAPTURE(BM_ExportLunar, birthdays, lunarBirthdays)->Apply(runs);

void BM_ImportPreviewWithLunarShare(benchmark::State& state) {
    QTemporaryDir folder;
    const DayDocument stored = withLunarShare(int(state.range(0)));
    const QString path = folder.filePath(QStringLiteral("家庭.ics"));
    if (!CalendarFile::write(path, CalendarExport::encode(stored.items, today)))
        state.SkipWithError("write failed");
    const Calendar calendar(zone);
    for (auto _ : state) {
        auto read = CalendarImport::decode(*CalendarFile::read(path), calendar, 0);
        const ImportPlan plan(stored.items, std::move(*read));
        if (plan.total(true) != stored.items.size())
            state.SkipWithError("items missing");
    }
}
BENCHMARK(BM_ImportPreviewWithLunarShare)->Apply(runs);

void BM_ImportLunar(benchmark::State& state) {
    QTemporaryDir folder;
    const DayDocument stored = lunarBirthdays(int(state.range(0)));
    const QString path = folder.filePath(QStringLiteral("家庭.ics"));
    if (!CalendarFile::write(path, CalendarExport::encode(stored.items, today)))
        state.SkipWithError("write failed");
    const Calendar calendar(zone);
    for (auto _ : state) {
        auto bytes = CalendarFile::read(path);
        if (!bytes) {
            state.SkipWithError(bytes.error().toStdString().c_str());
            break;
        }
        auto read = CalendarImport::decode(*bytes, calendar, 0);
        const ImportPlan plan({}, std::move(*read));
        if (plan.total(false) != stored.items.size())
            state.SkipWithError("items missing");
    }
}
BENCHMARK(BM_ImportLunar)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Apply(repeated);

// How long the window would stand still: the longest gap between two turns of an event loop
// that a 1 ms timer keeps turning, from the start of `begin` until `finished` says the file is
// done. The counter "stall_ms" is that gap; the time is the whole file's.
double longestStall(const std::function<void()>& begin, const std::function<bool()>& finished) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    const auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    };
    QEventLoop loop;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        turn();
        if (finished())
            loop.quit();
    });
    ticks.start();
    begin();
    turn();
    if (!finished())
        loop.exec();
    return double(longest) / 1e6;
}

// Where the calendar file's work runs: on the UI thread, as the window ran it before it had a
// thread of its own for it, or on that thread.
enum class Where { uiThread, ownThread };

const std::vector<std::vector<int64_t>> sizes = {{10000, 100000}, {0, 1}};
// 100 000 of the varied items make a 74 MB file, more than an import parses.
const std::vector<std::vector<int64_t>> importSizes = {{10000, 80000}, {0, 1}};

void BM_ExportStall(benchmark::State& state) {
    QTemporaryDir folder;
    const std::unique_ptr<AppState> app = bench::loadedState(
        folder.filePath(QStringLiteral("data")), bench::variedDocument(int(state.range(0))), zone);
    const QString path = folder.filePath(QStringLiteral("栖页.ics"));
    const auto where = Where(state.range(1));
    std::vector<double> stalls;
    for (auto _ : state) {
        bool done = false;
        stalls.push_back(longestStall(
            [&] {
                if (where == Where::ownThread) {
                    app->exportCalendarFile(path);
                    return;
                }
                if (!CalendarFile::write(path, CalendarExport::encode(app->items(), today)))
                    state.SkipWithError("write failed");
                done = true;
            },
            [&] { return done || !app->calendarFileBusy(); }));
        if (app->error())
            state.SkipWithError("export failed");
    }
    state.counters["stall_ms"] = stalls.back();
}
BENCHMARK(BM_ExportStall)->ArgsProduct(sizes)->Unit(benchmark::kMillisecond)->Apply(repeated);

// Up to the preview, against the same items stored (all of them duplicates). The counter "MB"
// is the size of the file.
void BM_ImportPreviewStall(benchmark::State& state) {
    QTemporaryDir folder;
    const DayDocument stored = bench::variedDocument(int(state.range(0)));
    const std::unique_ptr<AppState> app =
        bench::loadedState(folder.filePath(QStringLiteral("data")), stored, zone);
    const QString path = folder.filePath(QStringLiteral("家庭.ics"));
    const QByteArray text = CalendarExport::encode(stored.items, today);
    state.counters["MB"] = double(text.size()) / (1 << 20);
    if (!CalendarFile::write(path, text))
        state.SkipWithError("write failed");
    const auto where = Where(state.range(1));
    std::vector<double> stalls;
    for (auto _ : state) {
        std::optional<ImportPlan> plan;
        stalls.push_back(longestStall(
            [&] {
                if (where == Where::ownThread) {
                    app->readCalendarFile(path, [&](ImportPlan made) { plan = std::move(made); });
                    return;
                }
                auto read = CalendarImport::decode(*CalendarFile::read(path), app->calendar(), 0);
                if (read)
                    plan.emplace(app->items(), std::move(*read));
            },
            [&] { return where == Where::uiThread || !app->calendarFileBusy(); }));
        if (!plan || plan->duplicates() != stored.items.size()) {
            state.SkipWithError("no preview");
            break;
        }
    }
    state.counters["stall_ms"] = stalls.back();
}
BENCHMARK(BM_ImportPreviewStall)
    ->ArgsProduct(importSizes)
    ->Unit(benchmark::kMillisecond)
    ->Apply(repeated);

// What the window still does itself once the preview is confirmed: the plan's items, checked and
// taken in one edit (written behind, not timed). The time is all on the UI thread.
void BM_ImportConfirm(benchmark::State& state) {
    QTemporaryDir folder;
    const DayDocument file = bench::variedDocument(int(state.range(0)));
    auto read =
        CalendarImport::decode(CalendarExport::encode(file.items, today), Calendar(zone), 0);
    const ImportPlan plan({}, std::move(*read));
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<AppState> app = bench::loadedState(
            folder.filePath(QStringLiteral("data-%1").arg(run++)), DayDocument{}, zone);
        state.ResumeTiming();
        if (!app->addItems(plan.items(false)))
            state.SkipWithError("import failed");
        state.PauseTiming();
        app->waitForWrites();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportConfirm)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond)->Apply(repeated);

// The same meter with nothing to do for as long as the longest export above takes: what the
// machine's own scheduling leaves of a stall.
void BM_IdleStall(benchmark::State& state) {
    std::vector<double> stalls;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        stalls.push_back(longestStall([] {}, [&] { return elapsed.elapsed() >= 3500; }));
    }
    state.counters["stall_ms"] = stalls.back();
}
BENCHMARK(BM_IdleStall)->Iterations(1)->Unit(benchmark::kMillisecond)->Apply(repeated);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
