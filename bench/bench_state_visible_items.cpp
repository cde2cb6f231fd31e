#include "state/AppState.h"
#include "storage/LocalRepository.h"
#include "support/BenchDocuments.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace kelmo;

namespace {

class FixedClock final : public Clock {
public:
    QDateTime now() const override {
        return QDateTime(QDate(2025, 3, 10), QTime(8, 0), QTimeZone("America/New_York"));
    }
};

class NoEnvironment final : public Environment {
public:
    std::optional<QString> value(const QString&) const override { return std::nullopt; }
};

class NoPreferences final : public PreferencesStore {
public:
    std::optional<QString> string(const QString&) const override { return std::nullopt; }
    void setString(const QString&, const QString&) override {}
};

// A service that never answers, so that nothing is scheduled while measuring.
class SilentNotifications final : public NotificationCenter {
public:
    void getNotificationSettings(std::function<void(AuthorizationStatus)>) override {}
    void requestAuthorization(int, std::function<void(bool, std::optional<QString>)>) override {}
    void removeAllPendingNotificationRequests() override {}
    void removePendingNotificationRequests(const QStringList&) override {}
    void addNotificationRequest(const NotificationRequest&,
                                std::function<void(std::optional<QString>)>) override {}
};

// A state loaded from a real data file holding `document`.
struct LoadedState {
    explicit LoadedState(const DayDocument& document) {
        AppServices services;
        services.clock = std::make_shared<FixedClock>();
        services.calendar = [] {
            return Calendar(QTimeZone("America/New_York"));
        };
        services.environment = std::make_shared<NoEnvironment>();
        services.preferences = std::make_shared<NoPreferences>();
        services.notificationCenter = std::make_shared<SilentNotifications>();
        services.defaultDataDirectory = directory.path();
        if (!LocalRepository(directory.path()).save(document))
            std::abort();
        state = std::make_unique<AppState>(std::move(services));
    }
    QTemporaryDir directory;
    std::unique_ptr<AppState> state;
};

// 10 000 open tasks of varied titles and notes, two in three with a day.
DayDocument openTasks() {
    DayDocument document = bench::variedDocument(10000);
    for (DayItem& item : document.items) {
        item.kind = ItemKind::task;
        item.completedAt.reset();
    }
    return document;
}

void BM_VisibleTasksWithQuery(benchmark::State& state, const char* query) {
    LoadedState loaded(openTasks());
    loaded.state->setSection(AppSection::tasks);
    loaded.state->setQuery(QString::fromUtf8(query));
    std::size_t shown = 0;
    for (auto _ : state) {
        const QList<DayItem> visible = loaded.state->visibleItems();
        shown = std::size_t(visible.size());
        benchmark::DoNotOptimize(visible.constData());
    }
    state.counters["shown"] = double(shown);
}
// Matches about a sixth of the items, inside long notes.
BENCHMARK_CAPTURE(BM_VisibleTasksWithQuery, rare_latin, "X")->Unit(benchmark::kMillisecond);
// Matches nothing: every title and note is searched to its end.
BENCHMARK_CAPTURE(BM_VisibleTasksWithQuery, no_match, "不存在")->Unit(benchmark::kMillisecond);
// Matches every item, so that all 10 000 are sorted.
BENCHMARK_CAPTURE(BM_VisibleTasksWithQuery, all_match, "")->Unit(benchmark::kMillisecond);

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

} // namespace

BENCHMARK_MAIN();
