// How long the views take when a valid data file holds text made to jam the renderer: a task
// on the shown day titled with one letter and a million combining marks, its note a letter and
// 300 000 marks, and a birthday whose title ends in 100 000 line breaks (blanks pass the title
// rule). Measured: building the views and their first paint, one repaint of each section, and
// opening the editor on that task; each beside the same file with ordinary texts.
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

QUuid serialId(int serial) {
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(serial, 12, 10, QChar(u'0')));
}

DayItem item(ItemKind kind, const QString& title, std::optional<Day> day, int serial) {
    DayItem made;
    made.id = serialId(serial);
    made.kind = kind;
    made.title = title;
    made.day = day;
    made.createdAt = 760000000.0 + serial;
    made.updatedAt = made.createdAt;
    return made;
}

// Twenty ordinary tasks around the shown day (10 March 2025) and two more, hostile or not.
DayDocument document(bool hostile) {
    DayDocument made;
    for (int i = 0; i < 20; ++i)
        made.items << item(ItemKind::task, QStringLiteral("第 %1 件小事").arg(i),
                           Day(2025, 3, 10 + i % 5), 100 + i);
    DayItem marks = item(ItemKind::task,
                         hostile ? QStringLiteral("a") + QString(1000000, QChar(0x0301))
                                 : QStringLiteral("办护照"),
                         Day(2025, 3, 10), 1);
    marks.note = hostile ? QStringLiteral("n") + QString(300000, QChar(0x0308))
                         : QStringLiteral("带上身份证和户口本");
    made.items << marks;
    made.items << item(ItemKind::birthday,
                       QStringLiteral("妈妈") + (hostile ? QString(100000, u'\n') : QString()),
                       Day(1962, 3, 12), 2);
    return made;
}

const char* label(bool hostile) {
    return hostile ? "hostile" : "ordinary";
}

struct Views {
    explicit Views(bool hostile) {
        state = bench::loadedState(directory.path(), document(hostile), QTimeZone("Asia/Shanghai"));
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

void BM_FirstPaint(benchmark::State& run) {
    const bool hostile = run.range(0);
    Views views(hostile);
    for (auto _ : run)
        views.build();
    run.SetLabel(label(hostile));
}
BENCHMARK(BM_FirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Repaint(benchmark::State& run) {
    const auto section = AppSection(run.range(0));
    const bool hostile = run.range(1);
    Views views(hostile);
    views.build();
    views.show(section);
    for (auto _ : run)
        views.stack->repaint();
    run.SetLabel(std::string(section == AppSection::calendar ? "calendar, " : "tasks, ") +
                 label(hostile));
}
BENCHMARK(BM_Repaint)
    ->ArgsProduct({{int(AppSection::calendar), int(AppSection::tasks)}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_EditorOpens(benchmark::State& run) {
    const bool hostile = run.range(0);
    Views views(hostile);
    DayItem shown;
    for (const DayItem& stored : views.state->items())
        if (stored.id == serialId(1))
            shown = stored;
    for (auto _ : run) {
        QWidget host;
        auto* editor = new ui::ItemEditor(*views.state, shown, &host);
        host.resize(editor->sizeHint());
        host.show();
        host.repaint();
        benchmark::DoNotOptimize(editor);
    }
    run.SetLabel(label(hostile));
}
BENCHMARK(BM_EditorOpens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The offscreen platform warns each time a window's size follows a fixed-size form; that says
// nothing about what is measured.
void quietSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    qt_message_output(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietSizeHints);
    ui::installApplicationLook();
    ui::setEffectiveAppearance(ui::Appearance::light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
