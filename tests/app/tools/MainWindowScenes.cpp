// The real main window at its default size, light and dark, for a start with data, a read-only
// start (its alert showing), an alert with an odd message, a toast, the tasks section, and the
// calendar of a month with festivals, solar terms and a leap month, with and without the 农历,
// a lunar birthday on the day shown in the day agenda (also at the window's minimum size), the
// window while a long data file is still being read, and while an export is under way; the days
// off and worked days of February and October 2027 and the preview of a next year's holiday file;
// the delete confirmation of a long title, and the file dialogs of import and export; the
// question before quitting with a change that could not be written, and the alert that names the
// recovery copy an earlier run kept.
#include "Camera.h"
#include "Scenes.h"
#include "app/CalendarFileCommands.h"
#include "app/HolidayFileCommand.h"
#include "app/KelmoApp.h"
#include "app/MainWindow.h"
#include "model/lunar/ChineseCalendar.h"
#include "state/AppState.h"
#include "state/DocumentPreload.h"
#include "state/RecoveryCopy.h"
#include "storage/DocumentCodec.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"
#include "ui/interchange/ChineseFileDialog.h"
#include "ui/lists/DeleteConfirmation.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>
#include <future>
#include <optional>

namespace kelmo::test {
namespace {

const QDateTime fixedNow(QDate(2026, 12, 16), QTime(10, 0));
const QDateTime julyLeapMonth(QDate(2025, 7, 25), QTime(10, 0));
// 冬月初九 by the lunar calendar.
const QDateTime lunarBirthdayToday(QDate(2026, 12, 17), QTime(10, 0));
// In the middle of the 春节 days off of 2027, and between the days off and the worked Saturday
// of 国庆节 2027.
const QDateTime springFestival2027(QDate(2027, 2, 10), QTime(10, 0));
const QDateTime nationalDay2027(QDate(2027, 10, 8), QTime(10, 0));

DayDocument sampleDocument() {
    DayItem rent = makeItem(ItemKind::task, QStringLiteral("交房租"), Day(2026, 12, 16));
    rent.important = true;
    rent.remind = true;
    DayItem report = makeItem(ItemKind::task, QStringLiteral("写年终总结"), Day(2026, 12, 16));
    report.note = QStringLiteral("先列提纲，周五前给组长过目");
    DayItem groceries = makeItem(ItemKind::task, QStringLiteral("买菜：西红柿、鸡蛋"));
    DayItem tickets =
        makeItem(ItemKind::task, QStringLiteral("订春节回家的车票"), Day(2026, 12, 20));
    DayItem done = makeItem(ItemKind::task, QStringLiteral("取快递"), Day(2026, 12, 15));
    done.completedAt = 787500000.0;
    DayItem mother = makeItem(ItemKind::birthday, QStringLiteral("妈妈生日"), Day(1962, 12, 19));
    mother.remind = true;
    DayItem friendDay = makeItem(ItemKind::birthday, QStringLiteral("小周"), Day(1994, 1, 3));
    DayItem met = makeItem(ItemKind::anniversary, QStringLiteral("相识纪念日"), Day(2015, 12, 28));
    // 冬月二十 by the lunar calendar.
    DayItem grandmother =
        makeItem(ItemKind::birthday, QStringLiteral("外婆生日"), Day(1940, 12, 18));
    grandmother.calendar = CalendarSystem::chinese;
    DayItem midAutumn =
        makeItem(ItemKind::anniversary, QStringLiteral("中秋团圆"), Day(2025, 10, 6));
    midAutumn.calendar = CalendarSystem::chinese;
    DayDocument document;
    document.items = {rent,   report,    groceries, tickets,     done,
                      mother, friendDay, met,       grandmother, midAutumn};
    return document;
}

// The sample with a birthday that falls on 冬月初九 by the lunar calendar, as it did in 1962.
DayDocument withLunarBirthday() {
    DayDocument document = sampleDocument();
    DayItem mother = makeItem(ItemKind::birthday, QStringLiteral("妈妈"),
                              *ChineseCalendar::toGregorian(LunarDate{1962, 11, false, 9}));
    mother.calendar = CalendarSystem::chinese;
    document.items.append(mother);
    return document;
}

// A calendar from another program: birthdays, an anniversary, tasks, one item already stored,
// an over-long title and a weekly series that cannot be imported.
QByteArray familyCalendar() {
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Family//Family//EN\n";
    const auto yearly = [&](const char* uid, const QString& title, const char* date) {
        text += "BEGIN:VEVENT\nUID:" + QByteArray(uid) +
                "\nDTSTAMP:20240101T000000Z\nSUMMARY:" + title.toUtf8() +
                "\nDTSTART;VALUE=DATE:" + date + "\nRRULE:FREQ=YEARLY\nEND:VEVENT\n";
    };
    yearly("a", QStringLiteral("妈妈生日"), "19621219");
    yearly("b", QStringLiteral("爸爸生日"), "19600802");
    yearly("c", QStringLiteral("外婆生日"), "19400312");
    yearly("d", QStringLiteral("爸妈结婚纪念日"), "19880501");
    yearly("e", QStringLiteral("阿姨") + QString(210, u'长') + QStringLiteral("的生日"),
           "19700101");
    text += "BEGIN:VTODO\nUID:f\nDTSTAMP:20240101T000000Z\nSUMMARY:订年夜饭\n"
            "DUE;VALUE=DATE:20270115\nEND:VTODO\n"
            "BEGIN:VEVENT\nUID:g\nDTSTAMP:20240101T000000Z\nSUMMARY:周末家庭视频\n"
            "DTSTART:20261219T200000\nRRULE:FREQ=WEEKLY\nEND:VEVENT\n"
            // What an item cannot hold, said in the preview: a span, a time, a journal entry.
            "BEGIN:VEVENT\nUID:h\nDTSTAMP:20240101T000000Z\nSUMMARY:春节假期\n"
            "DTSTART;VALUE=DATE:20270206\nDTEND;VALUE=DATE:20270215\nEND:VEVENT\n"
            "BEGIN:VEVENT\nUID:i\nDTSTAMP:20240101T000000Z\nSUMMARY:家长会\n"
            "DTSTART;TZID=Asia/Shanghai:20270108T190000\nEND:VEVENT\n"
            "BEGIN:VJOURNAL\nUID:j\nDTSTAMP:20240101T000000Z\nSUMMARY:家庭日记\n"
            "END:VJOURNAL\nEND:VCALENDAR\n";
    return text.replace("\n", "\r\n");
}

enum class Overlay {
    none,
    importPreview,
    fileMenu,
    exporting,
    deleteLongTitle,
    openDialog,
    saveDialog,
    holidayPreview,
    quitQuestion
};

// A title of 62 characters, as long as one a user might paste.
const QString longTitle = QStringLiteral("整理阁楼里外婆留下的旧相册与信件，按年份装进防潮箱，再把"
                                         "老式收音机送去修理，顺便给表姐寄一份目录和几张照片");

// A folder as the file dialogs show it: a sub-folder, calendar files of some sizes, another
// file.
QString filledFolder(const StateFixture& fixture) {
    QDir folder(fixture.temporary.filePath(QStringLiteral("文档")));
    folder.mkpath(QStringLiteral("旧日历"));
    const auto write = [&](const QString& name, qsizetype bytes) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(bytes, 'x'));
    };
    write(QStringLiteral("家庭日历.ics"), 5400);
    write(QStringLiteral("同事生日.ics"), 812);
    write(QStringLiteral("2025 年节假日安排.ics"), 23000);
    write(QStringLiteral("读书笔记.txt"), 1300);
    return folder.path();
}

struct Scenario {
    const char* name;
    const char* appearance;
    bool readOnly = false;
    const char* toast = nullptr;
    AppSection section = AppSection::calendar;
    Overlay overlay = Overlay::none;
    QDateTime now = fixedNow;
    bool lunarHidden = false;
    const char* error = nullptr;
    // The data file is still being read when the picture is taken, as a long one would be.
    bool stillReading = false;
    bool lunarBirthday = false;
    // The window at its minimum size rather than its default one.
    bool smallest = false;
    // The day the agenda shows, when not today.
    std::optional<Day> selected;
    // An earlier run kept changes it could not write in a recovery copy.
    bool recoveryCopy = false;
};

// A next year's holiday arrangement in the shared form.
QByteArray nextYearsHolidays() {
    QByteArray days;
    const auto add = [&days](const char* name, const char* date, bool off) {
        days += QByteArray(days.isEmpty() ? "" : ",\n") + "    {\"name\": \"" + name +
                "\", \"date\": \"" + date + "\", \"isOffDay\": " + (off ? "true" : "false") + "}";
    };
    add("元旦", "2028-01-01", true);
    add("元旦", "2028-01-02", true);
    add("元旦", "2028-01-03", true);
    add("春节", "2028-01-23", false);
    for (int day = 25; day <= 31; ++day)
        add("春节", QByteArray("2028-01-" + QByteArray::number(day)).constData(), true);
    add("春节", "2028-02-01", true);
    add("春节", "2028-02-05", false);
    add("清明节", "2028-04-04", true);
    return "{\n  \"year\": 2028,\n  \"papers\": [],\n  \"days\": [\n" + days + "\n  ]\n}\n";
}

// A message as odd as an error can carry: markup, an entity, a long path without spaces, runs
// of spaces and a line break.
const char* const oddError =
    "无法写入 <b>/home/用户/.local/share/org.kelmo.Kelmo/一个很长很长的文件夹名字/"
    "data.json.tmp-&amp;-<a href=\"https://example.com\">链接</a></b>：磁盘已满\n"
    "请  先  腾出空间，再试一次。";

// The main window with every dialog and open menu shown over it, as the screen would show
// them.
QImage compose(QWidget* window) {
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!(dialog || menu) || !widget->isVisible())
            continue;
        if (dialog)
            painter.fillRect(image.rect(), QColor(0, 0, 0, 40));
        QPoint at = widget->geometry().topLeft() - window->geometry().topLeft();
        // A menu of the menu bar hangs under its title, wherever the offscreen screen put it.
        if (auto* bar = window->findChild<QMenuBar*>(); menu && bar) {
            for (QAction* action : bar->actions()) {
                if (action->menu() == menu)
                    at = bar->mapTo(window, bar->actionGeometry(action).bottomLeft());
            }
        }
        painter.drawPixmap(at, widget->grab());
    }
    return image;
}

void showOverlay(Overlay overlay, KelmoApp& app, MainWindow* window, AppState& state,
                 const StateFixture& fixture) {
    if (overlay == Overlay::importPreview) {
        const QString path = fixture.temporary.filePath(QStringLiteral("家庭日历.ics"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(familyCalendar());
        file.close();
        window->calendarFiles()->previewImport(path);
        state.finishCalendarFile();
    } else if (overlay == Overlay::holidayPreview) {
        const QString path = fixture.temporary.filePath(QStringLiteral("2028.json"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(nextYearsHolidays());
        file.close();
        window->holidayFiles()->previewImport(path);
    } else if (overlay == Overlay::exporting) {
        // With the file menu open: its calendar-file entries wait for the export.
        window->calendarFiles()->exportTo(fixture.temporary.filePath(QStringLiteral("栖页.ics")));
    }
    if (overlay == Overlay::deleteLongTitle)
        ui::confirmDeletion(window, longTitle, {}, {});
    if (overlay == Overlay::openDialog || overlay == Overlay::saveDialog) {
        const bool save = overlay == Overlay::saveDialog;
        auto* dialog = new ui::ChineseFileDialog(
            window, save ? QStringLiteral("导出为日历文件") : QStringLiteral("导入日历文件"),
            filledFolder(fixture));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (save) {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->selectFile(QStringLiteral("栖页.ics"));
        }
        dialog->open();
    }
    if (overlay == Overlay::quitQuestion) {
        // The data file becomes a link into a folder that is not there: the change cannot be
        // written, and quitting asks.
        QFile::remove(fixture.dataFile());
        QFile::link(QStringLiteral("gone/data.json"), fixture.dataFile());
        state.waitForWrites();
        state.save(makeItem(ItemKind::task, QStringLiteral("给物业打电话")));
        state.waitForWrites();
        app.requestQuit();
    }
    if (overlay == Overlay::fileMenu || overlay == Overlay::exporting) {
        QAction* fileMenu = window->menuBar()->actions().first();
        fileMenu->menu()->popup(window->menuBar()->mapToGlobal(
            window->menuBar()->actionGeometry(fileMenu).bottomLeft()));
    }
}

void shoot(const Scenario& scenario, Camera& camera) {
    const QString name = QString::fromLatin1(scenario.name);
    if (!camera.wants(name))
        return;
    StateFixture fixture(scenario.now, QByteArrayLiteral("Asia/Shanghai"));
    if (scenario.readOnly)
        fixture.storeBytes(QByteArrayLiteral("{\"items\": [ {\"title\": 3} ], \"schema\": 1}"));
    else
        fixture.store(scenario.lunarBirthday ? withLunarBirthday() : sampleDocument());
    fixture.preferences->values.insert(QStringLiteral("appearance"),
                                       QString::fromLatin1(scenario.appearance));
    if (scenario.recoveryCopy) {
        DayDocument kept = sampleDocument();
        kept.items << makeItem(ItemKind::task, QStringLiteral("给物业打电话"));
        RecoveryCopy::keep(fixture.stateDirectory(), DocumentCodec::encode(kept),
                           scenario.now.addDays(-1));
    }
    if (scenario.lunarHidden)
        fixture.preferences->values.insert(QStringLiteral("lunarCalendar"), QStringLiteral("off"));
    std::promise<void> gate;
    std::shared_ptr<DocumentPreload> preload;
    if (scenario.stillReading) {
        preload =
            DocumentPreload::start(fixture.dataDirectory, [directory = fixture.dataDirectory,
                                                           opened = gate.get_future().share()] {
                opened.wait();
                return LocalRepository(directory).loadWithIdentity();
            });
    }
    // Opened before the preload ends, which waits for its read.
    const auto openGate = qScopeGuard([&] { gate.set_value(); });
    // Holds an export until the picture is taken, as a long one would be under way.
    std::promise<void> exportGate;
    auto app = std::make_unique<KelmoApp>([&fixture, preload,
                                           held = scenario.overlay == Overlay::exporting,
                                           exported = exportGate.get_future().share()] {
        AppServices services = fixture.services();
        services.preload = preload;
        if (held)
            services.calendarFileGate = [exported] {
                exported.wait();
            };
        return std::make_unique<AppState>(std::move(services));
    });
    // Opened before the state goes, which waits for the export.
    const auto openExportGate = qScopeGuard([&] { exportGate.set_value(); });
    app->launch(fixture.preferences);
    MainWindow* window = app->mainWindow();
    if (!QTest::qWaitForWindowExposed(window)) {
        camera.fail(name);
        return;
    }
    if (scenario.smallest)
        window->resize(window->minimumSizeHint());
    app->state().setSection(scenario.section);
    if (scenario.selected)
        app->state().setSelectedDay(*scenario.selected);
    QTest::qWait(400);
    if (scenario.error) {
        app->state().setError(QString::fromUtf8(scenario.error));
        QTest::qWait(400);
    }
    if (scenario.toast) {
        app->state().notify(QString::fromUtf8(scenario.toast));
        QTest::qWait(500);
    }
    if (scenario.overlay != Overlay::none) {
        showOverlay(scenario.overlay, *app, window, app->state(), fixture);
        QTest::qWait(400);
    }
    camera.save(name, compose(window));
}

} // namespace

void shootMainWindow(Camera& camera) {
    const Scenario scenarios[] = {
        {"calendar-light", "light"},
        {"calendar-dark", "dark"},
        {"readonly-alert-light", "light", true},
        {"readonly-alert-dark", "dark", true},
        {"toast-light", "light", false, "完成一件小事"},
        {"toast-dark", "dark", false, "完成一件小事"},
        {"tasks-light", "light", false, nullptr, AppSection::tasks},
        {"tasks-dark", "dark", false, nullptr, AppSection::tasks},
        {"import-preview-light", "light", false, nullptr, AppSection::calendar,
         Overlay::importPreview},
        {"import-preview-dark", "dark", false, nullptr, AppSection::calendar,
         Overlay::importPreview},
        {.name = "delete-long-title-light",
         .appearance = "light",
         .section = AppSection::tasks,
         .overlay = Overlay::deleteLongTitle},
        {.name = "delete-long-title-dark",
         .appearance = "dark",
         .section = AppSection::tasks,
         .overlay = Overlay::deleteLongTitle},
        {.name = "open-dialog-light", .appearance = "light", .overlay = Overlay::openDialog},
        {.name = "open-dialog-dark", .appearance = "dark", .overlay = Overlay::openDialog},
        {.name = "save-dialog-light", .appearance = "light", .overlay = Overlay::saveDialog},
        {.name = "save-dialog-dark", .appearance = "dark", .overlay = Overlay::saveDialog},
        {"file-menu-light", "light", false, nullptr, AppSection::calendar, Overlay::fileMenu},
        {"file-menu-dark", "dark", false, nullptr, AppSection::calendar, Overlay::fileMenu},
        {"exporting-light", "light", false, nullptr, AppSection::calendar, Overlay::exporting},
        {"exporting-dark", "dark", false, nullptr, AppSection::calendar, Overlay::exporting},
        // 闰六月 begins on 25 July 2025; 建党节, 小暑 and 大暑 fall in the month.
        {"lunar-month-light", "light", false, nullptr, AppSection::calendar, Overlay::none,
         julyLeapMonth},
        {"lunar-month-dark", "dark", false, nullptr, AppSection::calendar, Overlay::none,
         julyLeapMonth},
        {"lunar-hidden-light", "light", false, nullptr, AppSection::calendar, Overlay::none,
         fixedNow, true},
        {"lunar-anniversaries-light", "light", false, nullptr, AppSection::anniversaries},
        {"lunar-anniversaries-dark", "dark", false, nullptr, AppSection::anniversaries},
        {"odd-alert-light", "light", false, nullptr, AppSection::calendar, Overlay::none, fixedNow,
         false, oddError},
        {"odd-alert-dark", "dark", false, nullptr, AppSection::calendar, Overlay::none, fixedNow,
         false, oddError},
        {.name = "lunar-agenda-light",
         .appearance = "light",
         .now = lunarBirthdayToday,
         .lunarBirthday = true},
        {.name = "lunar-agenda-dark",
         .appearance = "dark",
         .now = lunarBirthdayToday,
         .lunarBirthday = true},
        {.name = "lunar-agenda-smallest-light",
         .appearance = "light",
         .now = lunarBirthdayToday,
         .lunarBirthday = true,
         .smallest = true},
        {.name = "lunar-agenda-smallest-dark",
         .appearance = "dark",
         .now = lunarBirthdayToday,
         .lunarBirthday = true,
         .smallest = true},
        // 外婆生日, by the lunar calendar, in 11 days: a countdown too long for both dates.
        {.name = "lunar-agenda-later-light",
         .appearance = "light",
         .now = lunarBirthdayToday,
         .lunarBirthday = true,
         .selected = Day(2026, 12, 28)},
        {.name = "lunar-agenda-later-dark",
         .appearance = "dark",
         .now = lunarBirthdayToday,
         .lunarBirthday = true,
         .selected = Day(2026, 12, 28)},
        {.name = "holidays-february-2027-light",
         .appearance = "light",
         .now = springFestival2027,
         .selected = Day(2027, 2, 5)},
        {.name = "holidays-february-2027-dark",
         .appearance = "dark",
         .now = springFestival2027,
         .selected = Day(2027, 2, 5)},
        {.name = "holidays-october-2027-light",
         .appearance = "light",
         .now = nationalDay2027,
         .selected = Day(2027, 10, 9)},
        {.name = "holidays-october-2027-dark",
         .appearance = "dark",
         .now = nationalDay2027,
         .selected = Day(2027, 10, 9)},
        {.name = "holiday-preview-light",
         .appearance = "light",
         .overlay = Overlay::holidayPreview},
        {.name = "holiday-preview-dark", .appearance = "dark", .overlay = Overlay::holidayPreview},
        {.name = "quit-question-light", .appearance = "light", .overlay = Overlay::quitQuestion},
        {.name = "quit-question-dark", .appearance = "dark", .overlay = Overlay::quitQuestion},
        {.name = "recovery-alert-light", .appearance = "light", .recoveryCopy = true},
        {.name = "recovery-alert-dark", .appearance = "dark", .recoveryCopy = true},
        {.name = "reading-light", .appearance = "light", .stillReading = true},
        {.name = "reading-dark", .appearance = "dark", .stillReading = true},
        {.name = "reading-tasks-light",
         .appearance = "light",
         .section = AppSection::tasks,
         .stillReading = true},
    };
    for (const Scenario& scenario : scenarios)
        shoot(scenario, camera);
}

} // namespace kelmo::test
