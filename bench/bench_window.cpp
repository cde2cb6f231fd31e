// What the user waits for in the real window: from an input event (a click, a key) sent to the
// main window's content until the end of the repaint that shows its effect, with documents of
// items of every shape. The window is the application's ContentView at its default size,
// offscreen; each iteration is timed by hand from the event to the end of that repaint, and the
// counters give the median, least and greatest of the iterations.
#include "state/AppState.h"
#include "support/BenchDocuments.h"
#include "support/BenchState.h"
#include "support/ViewBenchmarks.h"
#include "ui/lists/ItemListView.h"
#include "ui/lists/ItemRow.h"
#include "ui/lists/ListContent.h"
#include "ui/main/ContentView.h"
#include "ui/main/SearchField.h"
#include "ui/main/SectionRow.h"
#include "ui/main/Sidebar.h"
#include "ui/main/TopBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <time.h>
#include <vector>

using namespace kelmo;

namespace {

// Notes that a widget painted after the state announced a change. Paints before it (a
// button drawn pressed while the click is still under way) do not show the change.
class PaintWatch : public QObject {
public:
    bool changed = false;
    bool painted = false;
    void reset() { changed = painted = false; }
    bool eventFilter(QObject*, QEvent* event) override {
        if (changed && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Measured {
    double seconds;
    double cpuSeconds;
};

struct Window {
    explicit Window(const DayDocument& document) {
        state = bench::loadedState(directory.path(), document, QTimeZone("Asia/Shanghai"));
        view = std::make_unique<ui::ContentView>(*state);
        view->resize(1160, 800);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            std::abort();
        // A user's first look comes well after the file is in, when the lists' orders made
        // in the background have arrived.
        state->waitForPreparedOrders();
        settle();
        qApp->installEventFilter(&watch);
        QObject::connect(state.get(), &AppState::aboutToChange, &watch,
                         [this] { watch.changed = true; });
    }
    ~Window() { qApp->removeEventFilter(&watch); }

    // Seconds from `input` until the window has repainted after the change it made. The views
    // refresh on the turn of the event loop after a change and the repaint follows in the same
    // turn or the next, so the loop runs until a paint has been delivered.
    Measured untilRepainted(const std::function<void()>& input) {
        watch.reset();
        const double cpu = threadSeconds();
        QElapsedTimer timer;
        timer.start();
        input();
        while (!watch.painted && timer.elapsed() < 10000)
            QCoreApplication::processEvents();
        return {double(timer.nsecsElapsed()) / 1e9, threadSeconds() - cpu};
    }

    // Whatever the change left to do after its repaint, outside the measurement, including
    // the rows the list estimates ahead while idle (a user takes longer between two clicks).
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // (The lists are made when a list section is first shown.)
        while (view->listContent() && view->listContent()->list()->estimatingAhead())
            QCoreApplication::processEvents();
    }

    void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void clickSection(AppSection section) { click(view->sidebar()->row(section)); }

    QTemporaryDir directory;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ui::ContentView> view;
    PaintWatch watch;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Times each iteration by hand and reports the median, least and greatest in milliseconds,
// and the median processor time the UI thread spent meanwhile (on a loaded machine the wall
// time also holds the time other programs had the processor).
class Samples {
public:
    void add(benchmark::State& run, Measured measured) {
        run.SetIterationTime(measured.seconds);
        m_wall.push_back(measured.seconds * 1e3);
        m_cpu.push_back(measured.cpuSeconds * 1e3);
    }
    void report(benchmark::State& run) {
        if (m_wall.empty())
            return;
        run.counters["median_ms"] = median(m_wall);
        run.counters["min_ms"] = *std::min_element(m_wall.begin(), m_wall.end());
        run.counters["max_ms"] = *std::max_element(m_wall.begin(), m_wall.end());
        run.counters["cpu_median_ms"] = median(m_cpu);
        // The first iteration is the first look at what the input shows since the file came in.
        run.counters["first_ms"] = m_wall.front();
    }

private:
    std::vector<double> m_wall;
    std::vector<double> m_cpu;
};

// Chinese arrives from the input method as committed text, not as key presses.
void commit(QWidget* field, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

std::unique_ptr<Window> windowWith(int count) {
    return std::make_unique<Window>(bench::variedDocument(count));
}

// Calendar to tasks and back, each a click on the sidebar row.
void BM_WindowSwitchCalendarToTasks(benchmark::State& run) {
    auto window = windowWith(int(run.range(0)));
    Samples samples;
    for (auto _ : run) {
        window->clickSection(AppSection::calendar);
        window->settle();
        samples.add(run, window->untilRepainted([&] { window->clickSection(AppSection::tasks); }));
        window->settle();
    }
    samples.report(run);
}

void BM_WindowSwitchTasksToCalendar(benchmark::State& run) {
    auto window = windowWith(int(run.range(0)));
    Samples samples;
    for (auto _ : run) {
        window->clickSection(AppSection::tasks);
        window->settle();
        samples.add(run,
                    window->untilRepainted([&] { window->clickSection(AppSection::calendar); }));
        window->settle();
    }
    samples.report(run);
}

// The longest list: every birthday and anniversary (two thirds of the items).
void BM_WindowSwitchTasksToAnniversaries(benchmark::State& run) {
    auto window = windowWith(int(run.range(0)));
    Samples samples;
    for (auto _ : run) {
        window->clickSection(AppSection::tasks);
        window->settle();
        samples.add(
            run, window->untilRepainted([&] { window->clickSection(AppSection::anniversaries); }));
        window->settle();
    }
    samples.report(run);
}

// One character typed into the search field of the tasks section, and erased again.
void BM_WindowTypeInSearch(benchmark::State& run) {
    auto window = windowWith(int(run.range(0)));
    window->clickSection(AppSection::tasks);
    window->settle();
    QLineEdit* field = window->view->topBar()->searchField()->lineEdit();
    field->setFocus();
    Samples typed;
    for (auto _ : run) {
        field->clear();
        window->state->setQuery(QString());
        window->settle();
        typed.add(run, window->untilRepainted([&] { commit(field, QStringLiteral("买")); }));
        window->settle();
    }
    typed.report(run);
}

void BM_WindowEraseInSearch(benchmark::State& run) {
    auto window = windowWith(int(run.range(0)));
    window->clickSection(AppSection::tasks);
    window->settle();
    QLineEdit* field = window->view->topBar()->searchField()->lineEdit();
    field->setFocus();
    Samples erased;
    for (auto _ : run) {
        commit(field, QStringLiteral("买"));
        window->settle();
        erased.add(run, window->untilRepainted([&] { QTest::keyClick(field, Qt::Key_Backspace); }));
        window->settle();
    }
    erased.report(run);
}

// An edit: the first open task of the tasks list marked done with a click on its circle.
void BM_WindowCompleteTask(benchmark::State& run) {
    auto window = windowWith(int(run.range(0)));
    window->clickSection(AppSection::tasks);
    window->settle();
    Samples samples;
    for (auto _ : run) {
        const QList<ui::ItemRow*> rows = window->view->listContent()->list()->builtRows();
        if (rows.isEmpty() || !rows.first()->completionButton()) {
            run.SkipWithError("no open task to complete");
            break;
        }
        QAbstractButton* circle = rows.first()->completionButton();
        samples.add(run, window->untilRepainted([&] { window->click(circle); }));
        window->settle();
    }
    samples.report(run);
}

// 20 iterations each, or KELMO_BENCH_ITERATIONS (more for a profile of the measured part).
// The floor of the figures above: one repaint of the whole window with nothing changed, in
// the calendar and in the tasks section.
void BM_WindowRepaint(benchmark::State& run, AppSection section) {
    auto window = windowWith(int(run.range(0)));
    window->clickSection(section);
    window->settle();
    Samples samples;
    for (auto _ : run) {
        const double cpu = threadSeconds();
        QElapsedTimer timer;
        timer.start();
        window->view->repaint();
        samples.add(run, {double(timer.nsecsElapsed()) / 1e9, threadSeconds() - cpu});
    }
    samples.report(run);
}

void windowArgs(benchmark::internal::Benchmark* b) {
    const int iterations = qEnvironmentVariableIntValue("KELMO_BENCH_ITERATIONS");
    b->Arg(100000)->Arg(10000)->Iterations(iterations > 0 ? iterations : 20);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WindowSwitchCalendarToTasks)->Apply(windowArgs);
BENCHMARK(BM_WindowSwitchTasksToCalendar)->Apply(windowArgs);
BENCHMARK(BM_WindowSwitchTasksToAnniversaries)->Apply(windowArgs);
BENCHMARK(BM_WindowTypeInSearch)->Apply(windowArgs);
BENCHMARK(BM_WindowEraseInSearch)->Apply(windowArgs);
BENCHMARK(BM_WindowCompleteTask)->Apply(windowArgs);
BENCHMARK_CAPTURE(BM_WindowRepaint, calendar, AppSection::calendar)->Apply(windowArgs);
BENCHMARK_CAPTURE(BM_WindowRepaint, tasks, AppSection::tasks)->Apply(windowArgs);

} // namespace

int main(int argc, char** argv) {
    return kelmo::bench::runViewBenchmarks(argc, argv);
}
