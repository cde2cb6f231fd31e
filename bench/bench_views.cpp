// How long the list and calendar views take to show a change with 10 000 open tasks: each
// measured step is the state change, the views' refresh and one full repaint under offscreen.
#include "state/AppState.h"
#include "support/BenchDocuments.h"
#include "support/BenchState.h"
#include "support/ViewBenchmarks.h"
#include "ui/calendar/CalendarContent.h"
#include "ui/lists/ItemListView.h"
#include "ui/lists/ListContent.h"

#include <QApplication>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace kelmo;

namespace {

// A state loaded from a real data file, and the section content area as the main window
// holds it: the calendar and the list in a stack, 955 by 660.
struct Views {
    explicit Views(int count) : Views(bench::openTasks(count)) {}
    explicit Views(const DayDocument& document) {
        state = bench::loadedState(directory.path(), document, QTimeZone("Asia/Shanghai"));
        calendar = new ui::CalendarContent(*state, &stack);
        list = new ui::ListContent(*state, &stack);
        stack.addWidget(calendar);
        stack.addWidget(list);
        stack.resize(955, 660);
        stack.show();
        settle();
    }

    void show(AppSection section) {
        state->setSection(section);
        stack.setCurrentWidget(section == AppSection::calendar ? static_cast<QWidget*>(calendar)
                                                               : list);
        frame();
    }

    // What one turn of the event loop does after a change: the views' refresh, then one paint
    // of the window.
    void frame() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        stack.repaint();
    }
    // Whatever else the change left queued, outside the measurement.
    static void settle() { QCoreApplication::processEvents(); }

    QTemporaryDir directory;
    std::unique_ptr<AppState> state;
    QStackedWidget stack;
    ui::CalendarContent* calendar = nullptr;
    ui::ListContent* list = nullptr;
};

void BM_SwitchFromCalendarToTasks(benchmark::State& run) {
    Views views(int(run.range(0)));
    for (auto _ : run) {
        run.PauseTiming();
        views.show(AppSection::calendar);
        views.settle();
        run.ResumeTiming();
        views.show(AppSection::tasks);
        run.PauseTiming();
        views.settle();
        run.ResumeTiming();
    }
    run.counters["rows"] = double(views.list->list()->builtRows().size());
}
BENCHMARK(BM_SwitchFromCalendarToTasks)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TypeOneCharacterInTasks(benchmark::State& run) {
    Views views(int(run.range(0)));
    views.show(AppSection::tasks);
    for (auto _ : run) {
        run.PauseTiming();
        views.state->setQuery(QString());
        views.frame();
        views.settle();
        run.ResumeTiming();
        views.state->setQuery(QStringLiteral("买"));
        views.frame();
        run.PauseTiming();
        views.settle();
        run.ResumeTiming();
    }
    run.counters["shown"] = double(views.list->list()->items().size());
}
BENCHMARK(BM_TypeOneCharacterInTasks)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ScrollTasksByAPage(benchmark::State& run) {
    Views views(int(run.range(0)));
    views.show(AppSection::tasks);
    QScrollBar* bar = views.list->list()->verticalScrollBar();
    for (auto _ : run) {
        if (bar->value() >= bar->maximum() - bar->pageStep()) {
            run.PauseTiming();
            bar->setValue(0);
            views.stack.repaint();
            run.ResumeTiming();
        }
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        views.stack.repaint();
    }
}
BENCHMARK(BM_ScrollTasksByAPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ScrollTasksByALine(benchmark::State& run) {
    Views views(int(run.range(0)));
    views.show(AppSection::tasks);
    QScrollBar* bar = views.list->list()->verticalScrollBar();
    for (auto _ : run) {
        if (bar->value() >= bar->maximum() - bar->singleStep()) {
            run.PauseTiming();
            bar->setValue(0);
            views.stack.repaint();
            run.ResumeTiming();
        }
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        views.stack.repaint();
    }
}
BENCHMARK(BM_ScrollTasksByALine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Clicks through the days of March 2025 in the calendar, one frame each.
void selectDaysInTurn(benchmark::State& run, Views& views) {
    views.show(AppSection::calendar);
    int day = 1;
    for (auto _ : run) {
        views.state->setSelectedDay(Day(2025, 3, day));
        views.frame();
        day = day % 31 + 1;
    }
}

void BM_SelectAnotherDayInCalendar(benchmark::State& run) {
    Views views(int(run.range(0)));
    selectDaysInTurn(run, views);
}
BENCHMARK(BM_SelectAnotherDayInCalendar)->Arg(10000)->Unit(benchmark::kMillisecond);

// With 10 000 (and 100 000) birthdays and the 农历 shown: the month grid's lunar lines and dots,
// the agenda and the upcoming panel (all of them sorted by their next occurrence) after a change
// of month, and after a click on another day; Gregorian birthdays beside lunar ones.
void BM_MoveMonthWithBirthdays(benchmark::State& run, CalendarSystem calendar) {
    Views views(bench::birthdays(int(run.range(0)), calendar));
    views.show(AppSection::calendar);
    int step = 1;
    for (auto _ : run) {
        views.state->moveMonth(step);
        views.frame();
        step = -step;
    }
}
BENCHMARK_CAPTURE(BM_MoveMonthWithBirthdays, gregorian, CalendarSystem::gregorian)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoveMonthWithBirthdays, lunar, CalendarSystem::chinese)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_SelectAnotherDayWithBirthdays(benchmark::State& run, CalendarSystem calendar) {
    Views views(bench::birthdays(int(run.range(0)), calendar));
    selectDaysInTurn(run, views);
}
BENCHMARK_CAPTURE(BM_SelectAnotherDayWithBirthdays, gregorian, CalendarSystem::gregorian)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SelectAnotherDayWithBirthdays, lunar, CalendarSystem::chinese)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// The parts of a switch: the list taking 10 000 items, and one repaint of the shown rows.
void BM_ListTakesAllTasks(benchmark::State& run) {
    Views views(int(run.range(0)));
    views.show(AppSection::tasks);
    views.settle();
    const QList<DayItem> items = views.state->visibleItems();
    for (auto _ : run)
        views.list->list()->setItems(items, true);
}
BENCHMARK(BM_ListTakesAllTasks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A change of the window's width: every row's height is worked out again for the new width,
// the shown rows are laid out anew and repainted.
void BM_ResizeTasks(benchmark::State& run) {
    Views views(int(run.range(0)));
    views.show(AppSection::tasks);
    int width = 955;
    for (auto _ : run) {
        width = width == 955 ? 875 : 955;
        views.stack.resize(width, 660);
        views.stack.repaint();
    }
}
BENCHMARK(BM_ResizeTasks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RepaintTasks(benchmark::State& run) {
    Views views(int(run.range(0)));
    views.show(AppSection::tasks);
    for (auto _ : run)
        views.stack.repaint();
}
BENCHMARK(BM_RepaintTasks)->Arg(10000)->Unit(benchmark::kMillisecond);

// One edit as the window shows it: the state's change, the views' refresh and one repaint; the
// write that follows on the store's thread is waited for between rounds, untimed.
void BM_ToggleImportant(benchmark::State& run, AppSection section) {
    Views views(int(run.range(0)));
    views.show(section);
    const qsizetype middle = views.state->items().size() / 2;
    for (auto _ : run) {
        views.state->toggleImportant(views.state->items().at(middle));
        views.frame();
        run.PauseTiming();
        views.state->waitForWrites();
        views.settle();
        run.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_ToggleImportant, in_tasks, AppSection::tasks)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToggleImportant, in_calendar, AppSection::calendar)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kelmo::bench::runViewBenchmarks(argc, argv);
}
