// How long the views take when a valid data file holds text made to jam the renderer: a task
// on the shown day titled with one letter and a million combining marks, its note a letter and
// 300 000 marks, and a birthday whose title ends in 100 000 line breaks (blanks pass the title
// rule). Measured: building the views and their first paint, one repaint of each section, and
// opening the editor on the hostile task.
#include "state/AppState.h"
#include "support/BenchState.h"
#include "ui/calendar/CalendarContent.h"
#include "ui/editor/ItemEditor.h"
#include "ui/lists/ListContent.h"
#include "ui/style/Appearance.h"
#include "ui/style/ApplicationLook.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace kelmo;

namespace {

DayItem item(ItemKind kind, const QString& title, std::optional<Day> day, int serial) {
    DayItem made;
    made.id = QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(serial, 12, 10, QChar(u'0')));
    made.kind = kind;
    made.title = title;
    made.day = day;
    made.createdAt = 760000000.0 + serial;
    made.updatedAt = made.createdAt;
    return made;
}

// Twenty ordinary tasks around the shown day (10 March 2025) and the two hostile items.
DayDocument hostileDocument() {
    DayDocument document;
    for (int i = 0; i < 20; ++i)
        document.items << item(ItemKind::task, QStringLiteral("第 %1 件小事").arg(i),
                               Day(2025, 3, 10 + i % 5), 100 + i);
    DayItem marks = item(ItemKind::task, QStringLiteral("a") + QString(1000000, QChar(0x0301)),
                         Day(2025, 3, 10), 1);
    marks.note = QStringLiteral("n") + QString(300000, QChar(0x0308));
    document.items << marks;
    document.items << item(ItemKind::birthday, QStringLiteral("妈妈") + QString(100000, u'\n'),
                           Day(1962, 3, 12), 2);
    return document;
}

struct Views {
    Views() {
        state = bench::loadedState(directory.path(), hostileDocument(), QTimeZone("Asia/Shanghai"));
    }
    void build() {
        stack = std::make_unique<QStackedWidget>();
        calendar = new ui::CalendarContent(*state, stack.get());
        list = new ui::ListContent(*state, stack.get());
        stack->addWidget(calendar);
        stack->addWidget(list);
        stack->resize(955, 660);
        stack->show();
        QCoreApplication::processEvents();
        stack->repaint();
    }
    void show(AppSection section) {
        state->setSection(section);
        stack->setCurrentWidget(section == AppSection::calendar ? static_cast<QWidget*>(calendar)
                                                                : list);
        QCoreApplication::processEvents();
    }

    QTemporaryDir directory;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QStackedWidget> stack;
    ui::CalendarContent* calendar = nullptr;
    ui::ListContent* list = nullptr;
};

void BM_HostileFirstPaint(benchmark::State& run) {
    Views views;
    for (auto _ : run)
        views.build();
}
BENCHMARK(BM_HostileFirstPaint)->Unit(benchmark::kMillisecond);

void BM_HostileRepaint(benchmark::State& run) {
    const auto section = AppSection(run.range(0));
    Views views;
    views.build();
    views.show(section);
    for (auto _ : run)
        views.stack->repaint();
    run.SetLabel(section == AppSection::calendar ? "calendar" : "tasks");
}
BENCHMARK(BM_HostileRepaint)
    ->Arg(int(AppSection::calendar))
    ->Arg(int(AppSection::tasks))
    ->Unit(benchmark::kMillisecond);

void BM_HostileEditorOpens(benchmark::State& run) {
    Views views;
    DayItem hostile;
    for (const DayItem& stored : views.state->items())
        if (stored.title.size() > 1000 && stored.kind == ItemKind::task)
            hostile = stored;
    for (auto _ : run) {
        QWidget host;
        auto* editor = new ui::ItemEditor(*views.state, hostile, &host);
        host.resize(editor->sizeHint());
        host.show();
        host.repaint();
        benchmark::DoNotOptimize(editor);
    }
}
BENCHMARK(BM_HostileEditorOpens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installApplicationLook();
    ui::setEffectiveAppearance(ui::Appearance::light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
