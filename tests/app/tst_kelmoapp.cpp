/*
 * Drives KelmoApp on the offscreen platform. It covers the appearance applied at launch before the
 * state is built, the first layout of the month, commands and shortcuts, reopening after a close
 * or a minimise, quitting with and without unwritten changes, the settings window, and the
 * day-change and activation watchers. AppFixture's state factory counts the states it makes and
 * records the effective appearance at that moment. That is how the tests prove the stored
 * appearance comes first and that reopening never builds a second state. init resets the
 * process-wide appearance to light before every test.
 */
#include "app/ActivationWatcher.h"
#include "app/AppearanceController.h"
#include "app/DayChangeWatcher.h"
#include "app/KelmoApp.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "state/AppState.h"
#include "state/DocumentPreload.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/StorageFixtures.h"
#include "support/TestServices.h"
#include "ui/calendar/CalendarContent.h"
#include "ui/calendar/DayCell.h"
#include "ui/calendar/MonthGrid.h"
#include "ui/main/ContentView.h"
#include "ui/main/EditorSheet.h"
#include "ui/style/Appearance.h"
#include "ui/style/ApplicationLook.h"
#include "ui/style/Ink.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <future>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Every AppFixture's clock stands at this local time. ctrlTReturnsToToday and the 31 day cells of
// the first-frame test depend on it.
const QDateTime fixedNow(QDate(2026, 12, 16), QTime(10, 0));

struct AppFixture {
    // The factory runs inside launch. It increments statesMade, snapshots effectiveAppearance
    // before the AppState exists, and passes on whatever preload the test set. The preload is null
    // unless the first-frame test made one.
    AppFixture() : fixture(fixedNow, QByteArrayLiteral("Asia/Shanghai")) {
        app = std::make_unique<KelmoApp>([this] {
            ++statesMade;
            appearanceAtState = ui::effectiveAppearance();
            AppServices services = fixture.services();
            services.preload = preload;
            return std::make_unique<AppState>(std::move(services));
        });
    }
    // Destroys the app, and with it its windows and state, before the fixture whose services they
    // were built from.
    ~AppFixture() { app.reset(); }

    // Scans every top-level widget in the QApplication, not only the app's current pointer, so a
    // stray second MainWindow would also be counted.
    int mainWindows() const {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow*>(widget))
                ++count;
        return count;
    }
    MainWindow* launch() {
        app->launch(fixture.preferences);
        MainWindow* window = app->mainWindow();
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    StateFixture fixture;
    std::shared_ptr<DocumentPreload> preload;
    std::unique_ptr<KelmoApp> app;
    int statesMade = 0;
    ui::Appearance appearanceAtState = ui::Appearance::light;
};

} // namespace

class TestKelmoApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        ui::installApplicationLook();
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // The effective appearance is shared by the whole process. Resetting it here keeps one test's
    // choice from leaking into the next.
    void init() { ui::setEffectiveAppearance(ui::Appearance::light); }

    // Only the exact lowercase value dark selects dark. A value in another case is treated like an
    // unknown one and falls back to following the desktop.
    void launchAppliesTheStoredAppearanceBeforeTheState_data() {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<bool>("dark");
        // The offscreen desktop is light, so following it gives light.
        QTest::addRow("nothing stored") << QString() << false;
        QTest::addRow("dark") << QStringLiteral("dark") << true;
        QTest::addRow("light") << QStringLiteral("light") << false;
        QTest::addRow("auto") << QStringLiteral("auto") << false;
        QTest::addRow("Dark in another case follows") << QStringLiteral("Dark") << false;
    }
    void launchAppliesTheStoredAppearanceBeforeTheState() {
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        AppFixture f;
        if (!stored.isEmpty())
            f.fixture.preferences->values.insert(QStringLiteral("appearance"), stored);
        QCOMPARE(f.statesMade, 0);
        QVERIFY(f.launch());
        QCOMPARE(f.statesMade, 1);
        const ui::Appearance expected = dark ? ui::Appearance::dark : ui::Appearance::light;
        // appearanceAtState was captured inside the factory. A match therefore proves the stored
        // choice was applied before the state was built, not after it.
        QCOMPARE(f.appearanceAtState, expected);
        QCOMPARE(ui::effectiveAppearance(), expected);
        // Launch reads the preference; it writes nothing back.
        QVERIFY(f.fixture.preferences->writes.isEmpty());
    }

    // setAppearance recolours at once and writes the preference. The new palette reaches the
    // content only once events are processed, hence the processEvents before the colours are
    // compared. Following the desktop is stored as auto.
    void choosingAnAppearanceRecoloursAtOnce() {
        AppFixture f;
        QVERIFY(f.launch());
        f.app->state().setAppearance(AppearanceChoice::dark);
        QCOMPARE(ui::effectiveAppearance(), ui::Appearance::dark);
        QCOMPARE(f.fixture.preferences->values.value(QStringLiteral("appearance")),
                 QStringLiteral("dark"));
        QCoreApplication::processEvents();
        QCOMPARE(f.app->mainWindow()->content()->palette().color(QPalette::Window),
                 ui::Ink::variant(ui::Ink::Role::page, true));
        f.app->state().setAppearance(AppearanceChoice::followDesktop);
        QCOMPARE(ui::effectiveAppearance(), ui::Appearance::light);
        QCOMPARE(f.fixture.preferences->values.value(QStringLiteral("appearance")),
                 QStringLiteral("auto"));
    }

    void mainWindowHasItsTitleAndSizes() {
        AppFixture f;
        MainWindow* window = f.launch();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("栖页"));
        // The content starts at 1160 by 800. After shrinking the window to 400 by 300 it is still
        // at least 960 by 680, so those values act as its minimum.
        QCOMPARE(window->content()->size(), QSize(1160, 800));
        window->resize(400, 300);
        QCoreApplication::processEvents();
        QVERIFY(window->content()->width() >= 960);
        QVERIFY(window->content()->height() >= 680);
    }

    // The window's first frame is the settled one: the month's days are in place when the
    // window is shown, not laid out a second time after it appeared, whether the file was read,
    // is missing or is still being read.
    void firstFrameShowsTheWholeMonth_data() {
        // With values 1 and 2, ten tasks are stored, on every third day from the 1st to the 28th.
        QTest::addColumn<int>("file"); // 0: none, 1: read, 2: still being read
        QTest::addRow("no data file") << 0;
        QTest::addRow("items") << 1;
        QTest::addRow("file still being read") << 2;
    }
    void firstFrameShowsTheWholeMonth() {
        QFETCH(int, file);
        AppFixture f;
        if (file > 0) {
            DayDocument document;
            for (int day = 1; day <= 28; day += 3)
                document.items << makeItem(ItemKind::task, QStringLiteral("小事 %1").arg(day),
                                           Day(2026, 12, day));
            f.fixture.store(document);
        }
        // With file 2 the preload's loader blocks on this promise, so the document is still being
        // read throughout the launch and the checks. The scope guard releases the promise on every
        // exit, a failed QVERIFY included, so the loader is never left waiting.
        std::promise<void> gate;
        if (file == 2) {
            f.preload = DocumentPreload::start(
                f.fixture.dataDirectory,
                [directory = f.fixture.dataDirectory, opened = gate.get_future().share()] {
                    opened.wait();
                    return LocalRepository(directory).loadWithIdentity();
                });
        }
        const auto releaseGate = qScopeGuard([&] {
            if (file == 2)
                gate.set_value();
        });

        // Launched without waiting for exposure, so the geometry below is read before the event
        // loop has run.
        f.app->launch(f.fixture.preferences);
        MainWindow* window = f.app->mainWindow();
        QVERIFY(window && window->isVisible());
        // Nothing has been delivered yet: what is laid out now is what the first paint draws.
        const ui::MonthGrid* grid = window->content()->calendarContent()->grid();
        const QList<ui::DayCell*> cells = grid->dayCells();
        // One cell for each day of the fixed month.
        QCOMPARE(cells.size(), 31);
        const auto geometries = [&] {
            QList<QRect> rects{grid->geometry()};
            for (const ui::DayCell* cell : cells)
                rects << cell->geometry();
            return rects;
        };
        const QList<QRect> atShow = geometries();
        for (const ui::DayCell* cell : cells) {
            QVERIFY(cell->isVisible());
            QVERIFY2(
                grid->rect().contains(cell->geometry()),
                qPrintable(QStringLiteral("day %1 lies outside the grid").arg(cell->day().day)));
        }

        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        // After exposure and a round of events, every rectangle must equal the one captured at
        // show. A second layout pass would have moved at least one of them.
        QCOMPARE(geometries(), atShow);
    }

    void commandsCallTheirOperations_data() {
        QTest::addColumn<QString>("command");
        // Ctrl+N makes an undated task, while the two menu actions date the new item to the
        // selected day. That is why the check compares day with either the selected day or
        // nullopt.
        QTest::addColumn<int>("kind"); // -1: none expected
        QTest::addColumn<bool>("datedToSelectedDay");
        QTest::addRow("Ctrl+N") << QStringLiteral("ctrl+n") << int(ItemKind::task) << false;
        QTest::addRow("新建生日") << QStringLiteral("birthday") << int(ItemKind::birthday) << true;
        QTest::addRow("新建纪念日")
            << QStringLiteral("anniversary") << int(ItemKind::anniversary) << true;
    }
    void commandsCallTheirOperations() {
        QFETCH(QString, command);
        QFETCH(int, kind);
        QFETCH(bool, datedToSelectedDay);
        AppFixture f;
        MainWindow* window = f.launch();
        QVERIFY(window);
        AppState& state = f.app->state();
        state.setSelectedDay(Day(2026, 12, 24));
        if (command == QLatin1String("ctrl+n"))
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        else if (command == QLatin1String("birthday"))
            window->newBirthdayAction()->trigger();
        else
            window->newAnniversaryAction()->trigger();
        QVERIFY(state.showingEditor());
        QVERIFY(state.editing());
        QCOMPARE(int(state.editing()->kind), kind);
        QCOMPARE(state.editing()->day,
                 datedToSelectedDay ? std::optional<Day>(Day(2026, 12, 24)) : std::nullopt);
    }

    void ctrlTReturnsToToday() {
        AppFixture f;
        MainWindow* window = f.launch();
        QVERIFY(window);
        AppState& state = f.app->state();
        state.moveMonth(3);
        state.setSection(AppSection::tasks);
        state.setQuery(QStringLiteral("房租"));
        // The shortcut undoes both the three-month move and the switch to tasks. It returns to the
        // calendar with today and its month selected.
        QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(state.section(), AppSection::calendar);
        QCOMPARE(state.selectedDay(), Day(2026, 12, 16));
        QCOMPARE(state.month(), Day(2026, 12, 1));
        // Only the sidebar clears the search.
        QCOMPARE(state.query(), QStringLiteral("房租"));
    }

    void menusCarryTheirTextsAndShortcuts() {
        AppFixture f;
        MainWindow* window = f.launch();
        QVERIFY(window);
        QCOMPARE(window->newTaskAction()->text(), QStringLiteral("新建小事"));
        QCOMPARE(window->newTaskAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(window->settingsAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QCOMPARE(window->quitAction()->text(), QStringLiteral("退出"));
        QCOMPARE(window->quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(window->todayAction()->text(), QStringLiteral("回到今天"));
        QCOMPARE(window->todayAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        QCOMPARE(window->newBirthdayAction()->text(), QStringLiteral("新建生日"));
        QCOMPARE(window->newAnniversaryAction()->text(), QStringLiteral("新建纪念日"));
    }

    // The first reopen, with the window visible, must neither replace the window nor add one.
    void reopenBringsBackTheOneMainWindow() {
        AppFixture f;
        QPointer<MainWindow> first = f.launch();
        QVERIFY(first);
        // With a visible window a reopen changes nothing.
        f.app->reopen();
        QCOMPARE(f.app->mainWindow(), first.data());
        QCOMPARE(f.mainWindows(), 1);

        // Closing deletes the window, as the QPointer shows, but the state survives. The next
        // reopen builds a fresh window on that same state, and later calls to reopen or
        // showMainWindow add no second one.
        first->close();
        QTRY_VERIFY(!first);
        QCOMPARE(f.mainWindows(), 0);
        // The process (and its one state) lives on.
        QCOMPARE(f.statesMade, 1);

        f.app->reopen();
        QVERIFY(f.app->mainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(f.app->mainWindow()));
        QCOMPARE(f.mainWindows(), 1);
        QCOMPARE(f.statesMade, 1);
        f.app->reopen();
        f.app->showMainWindow();
        QCOMPARE(f.mainWindows(), 1);
    }

    // Whatever was on screen, minimised or closed, and whichever window of another program had
    // the keyboard, a second start ends with one of ours in front taking the keys.
    void reopenEndsWithAUsableWindowInFront_data() {
        // When settings is open alone, reopen leaves the main window closed. When both windows are
        // minimised, or the main window is closed with settings minimised, the main window comes
        // to the front instead. An open sheet is expected in front of its main window.
        QTest::addColumn<QString>("main");     // shown, minimised or closed
        QTest::addColumn<QString>("settings"); // none, shown or minimised
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("front"); // main, settings or sheet
        QTest::addRow("main behind another program") << "shown"
                                                     << "none" << false << "main";
        QTest::addRow("main minimised") << "minimised"
                                        << "none" << false << "main";
        QTest::addRow("main closed") << "closed"
                                     << "none" << false << "main";
        QTest::addRow("sheet over the main window") << "shown"
                                                    << "none" << true << "sheet";
        QTest::addRow("sheet over the minimised main window") << "minimised"
                                                              << "none" << true << "sheet";
        QTest::addRow("settings alone") << "closed"
                                        << "shown" << false << "settings";
        QTest::addRow("main closed, settings minimised") << "closed"
                                                         << "minimised" << false << "main";
        QTest::addRow("main minimised, settings minimised") << "minimised"
                                                            << "minimised" << false << "main";
    }
    void reopenEndsWithAUsableWindowInFront() {
        QFETCH(QString, main);
        QFETCH(QString, settings);
        QFETCH(bool, editing);
        QFETCH(QString, front);
        AppFixture f;
        QPointer<MainWindow> window = f.launch();
        QVERIFY(window);
        if (settings != QLatin1String("none")) {
            f.app->openSettings();
            QVERIFY(QTest::qWaitForWindowExposed(f.app->settingsWindow()));
            if (settings == QLatin1String("minimised"))
                f.app->settingsWindow()->showMinimized();
        }
        QPointer<QDialog> sheet;
        if (editing) {
            f.app->state().newItem(ItemKind::task);
            QTRY_VERIFY((sheet = window->content()->sheet()->dialog()));
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
        }
        if (main == QLatin1String("minimised")) {
            window->showMinimized();
        } else if (main == QLatin1String("closed")) {
            window->close();
            QTRY_VERIFY(!window);
        }
        // Another top-level widget takes the keys first. The check below then proves that reopen
        // moved activation back, rather than finding it already there.
        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        f.app->reopen();
        // The settings-alone row is the one case where reopen must not create a main window.
        QCOMPARE(f.mainWindows(), front == QLatin1String("settings") ? 0 : 1);
        QWidget* expected = front == QLatin1String("sheet")      ? static_cast<QWidget*>(sheet)
                            : front == QLatin1String("settings") ? f.app->settingsWindow()
                                                                 : f.app->mainWindow();
        QVERIFY(expected);
        QTRY_COMPARE(QApplication::activeWindow(), expected);
        // Activation alone is not enough: a minimised window must also be restored.
        QVERIFY(!expected->isMinimized());
        if (front == QLatin1String("sheet")) {
            // The title field has the keys: typing lands there and Escape closes the sheet.
            auto* title = sheet->findChild<QLineEdit*>(QStringLiteral("titleField"));
            // Focus reaches the title field asynchronously, so the test waits for it. Escape then
            // deletes the sheet and clears showingEditor.
            QTRY_COMPARE(QApplication::focusWidget(), title);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
            QCOMPARE(title->text(), QStringLiteral("abc"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!sheet);
            QVERIFY(!f.app->state().showingEditor());
        }
    }

    // From every window, also with the editor open: its draft is given up and nothing is
    // written.
    void ctrlQQuitsFromAnyWindow_data() {
        QTest::addColumn<QString>("where");
        QTest::addRow("main window") << "main";
        QTest::addRow("editor sheet") << "sheet";
        QTest::addRow("settings window") << "settings";
    }
    void ctrlQQuitsFromAnyWindow() {
        QFETCH(QString, where);
        AppFixture f;
        f.fixture.store(DayDocument{1, {makeItem(ItemKind::task, QStringLiteral("交房租"))}});
        // The file's bytes are kept before any edit, and they must be unchanged after the quit
        // request.
        const QByteArray stored = f.fixture.fileBytes();
        MainWindow* window = f.launch();
        QVERIFY(window);
        QSignalSpy quit(f.app.get(), &KelmoApp::quitRequested);
        QWidget* target = window;
        if (where == QLatin1String("sheet")) {
            f.app->state().edit(f.app->state().items().first());
            QTRY_VERIFY(window->content()->sheet()->dialog());
            target = window->content()->sheet()->dialog();
            QVERIFY(QTest::qWaitForWindowExposed(target));
            // Typing makes a draft. The last checks show that it was given up and that the item
            // keeps its stored title.
            QTest::keyClicks(target->findChild<QLineEdit*>(QStringLiteral("titleField")),
                             QStringLiteral("draft"));
        } else if (where == QLatin1String("settings")) {
            f.app->openSettings();
            target = f.app->settingsWindow();
            QVERIFY(QTest::qWaitForWindowExposed(target));
        }
        target->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), target);
        // The shortcut goes to whichever widget has focus, falling back to the target, so it takes
        // the same path as a real key press.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : target;
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quit.size(), 1);
        // The menu's own entry asks again; one request is all the entry point acts on.
        window->quitAction()->trigger();
        QCOMPARE(quit.size(), 1);
        QCOMPARE(f.fixture.fileBytes(), stored);
        QCOMPARE(f.app->state().items().first().title, QStringLiteral("交房租"));
    }

    // A change the disk did not take: Ctrl+Q asks before anything ends. "重试" writes it again
    // (and asks again while that fails too); "仍然退出" quits, and what could not be written
    // goes to the recovery copy as the state ends.
    void quittingAfterAFailedSaveAsks_data() {
        QTest::addColumn<bool>("quitAnyway");
        QTest::newRow("retried once the file can be written") << false;
        QTest::newRow("quit anyway") << true;
    }
    void quittingAfterAFailedSaveAsks() {
        QFETCH(bool, quitAnyway);
        AppFixture f;
        f.fixture.store(DayDocument{1, {makeItem(ItemKind::task, QStringLiteral("交房租"))}});
        MainWindow* window = f.launch();
        QVERIFY(window);
        QSignalSpy quit(f.app.get(), &KelmoApp::quitRequested);
        // The data file becomes a link into a folder that is not there: it reads as removed,
        // and every write fails.
        QVERIFY(QFile::remove(f.fixture.dataFile()));
        QVERIFY(QFile::link(QStringLiteral("gone/data.json"), f.fixture.dataFile()));

        f.app->state().newItem(ItemKind::task);
        QTRY_VERIFY(window->content()->sheet()->dialog());
        QDialog* sheet = window->content()->sheet()->dialog();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        auto* title = sheet->findChild<QLineEdit*>(QStringLiteral("titleField"));
        // Typed as an input method commits Chinese text.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("交水费"));
        QApplication::sendEvent(title, &typed);
        // Return commits the new item. Its save fails against the dangling link, which leaves the
        // change unwritten.
        QTest::keyClick(title, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        Qt::Key_Q, Qt::ControlModifier);
        // The quit signal is held back until the question has been answered.
        QCOMPARE(quit.size(), 0);
        QTRY_VERIFY(f.app->quitQuestion());
        auto* question = qobject_cast<QMessageBox*>(f.app->quitQuestion());
        QVERIFY(question);
        QCOMPARE(question->text(), QStringLiteral("有更改尚未保存：“交水费”"));
        const auto button = [](QMessageBox* box, const QString& text) {
            for (QAbstractButton* candidate : box->buttons())
                if (candidate->text() == text)
                    return candidate;
            return static_cast<QAbstractButton*>(nullptr);
        };
        QVERIFY(button(question, QStringLiteral("重试")));
        QVERIFY(button(question, QStringLiteral("仍然退出")));

        // A second Ctrl+Q keeps the one question.
        QTest::keyClick(question, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.app->quitQuestion(), question);
        QCOMPARE(quit.size(), 0);

        if (quitAnyway) {
            button(question, QStringLiteral("仍然退出"))->click();
            QTRY_COMPARE(quit.size(), 1);
            // keepUnwrittenChanges returns a path or an error. The file at that path must contain
            // the title that could not be saved.
            const auto kept = f.app->state().keepUnwrittenChanges();
            QVERIFY2(kept && !kept->isEmpty(), qPrintable(kept ? QString() : kept.error()));
            QVERIFY(testing::readFile(*kept).contains("交水费"));
            return;
        }
        // Still failing: asked again.
        button(question, QStringLiteral("重试"))->click();
        // A retry that fails again puts up a new question instead of reusing the old box.
        QTRY_VERIFY(f.app->quitQuestion() && f.app->quitQuestion() != question);
        QCOMPARE(quit.size(), 0);
        // Once the file can be written, the retry writes it and the application quits.
        QVERIFY(QFile::remove(f.fixture.dataFile()));
        question = qobject_cast<QMessageBox*>(f.app->quitQuestion());
        button(question, QStringLiteral("重试"))->click();
        QTRY_COMPARE(quit.size(), 1);
        QVERIFY(!f.app->state().hasUnwrittenChanges());
        QCOMPARE(titles(LocalRepository(f.fixture.dataDirectory).load().value().items),
                 (QStringList{"交房租", "交水费"}));
    }

    void settingsOpensOneWindowOnTheSameState() {
        AppFixture f;
        MainWindow* window = f.launch();
        QVERIFY(window);
        window->settingsAction()->trigger();
        QPointer<QWidget> settings = f.app->settingsWindow();
        QVERIFY(settings);
        QVERIFY(settings->isVisible());
        // It opens over the main window (centred, within the screen).
        QVERIFY(window->geometry().contains(settings->geometry().center()));
        // A second call returns the same window and builds no second state. The first opening
        // placed it centred over the main window.
        f.app->openSettings();
        QCOMPARE(f.app->settingsWindow(), settings.data());
        QCOMPARE(f.statesMade, 1);
    }

    void settingsWindowCentresOverAWindow() {
        StateFixture fixture;
        AppState state(fixture.services());
        QWidget owner;
        owner.setGeometry(100, 60, 600, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        SettingsWindow settings(state);
        settings.placeOver(&owner);
        // The owner is a plain QWidget. The two centres may differ by at most one pixel in total.
        QVERIFY((settings.geometry().center() - owner.geometry().center()).manhattanLength() <= 1);
        // Never pushed off the screen's free area.
        owner.move(owner.screen()->availableGeometry().right() - 100, 60);
        settings.placeOver(&owner);
        QVERIFY(owner.screen()->availableGeometry().contains(settings.geometry()));
    }

    void dayChangeIsReportedOnceAfterMidnight() {
        StateFixture fixture(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 30)),
                             QByteArrayLiteral("Asia/Shanghai"));
        AppState state(fixture.services());
        DayChangeWatcher watcher(state);
        // Thirty seconds before midnight gives 30 × 1000 = 30000 ms until the day ends.
        QCOMPARE(watcher.untilMidnight(), 30 * 1000);
        QSignalSpy changed(&watcher, &DayChangeWatcher::dayChanged);
        // Each check signals once when the clock's day differs from the last one seen. Repeated
        // checks on the same day stay quiet, and a clock moved back a day counts as a change too.
        watcher.check();
        QCOMPARE(changed.size(), 0);
        fixture.setLocalNow(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1)));
        watcher.check();
        QCOMPARE(changed.size(), 1);
        watcher.check();
        QCOMPARE(changed.size(), 1);
        // A clock set back a day is a change too.
        fixture.setLocalNow(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
        watcher.check();
        QCOMPARE(changed.size(), 2);
    }

    void hooksRefreshOnlyWhileTheContentExists() {
        AppFixture f;
        QPointer<MainWindow> window = f.launch();
        QVERIFY(window);
        QPointer<DayChangeWatcher> watcher = window->content()->findChild<DayChangeWatcher*>();
        QPointer<ActivationWatcher> activation = window->content()->findChild<ActivationWatcher*>();
        QVERIFY(watcher);
        QVERIFY(activation);
        QSignalSpy announced(&f.app->state(), &AppState::aboutToChange);

        // The watcher inside the content sees the new day, and the state announces one change.
        f.fixture.setLocalNow(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1)));
        watcher->check();
        QCOMPARE(announced.size(), 1);

        // Closing the window takes both hooks with it.
        window->close();
        QTRY_VERIFY(!window);
        QVERIFY(!watcher);
        QVERIFY(!activation);
    }

    // activated fires only on a return to active after being inactive or hidden. The first active
    // state the watcher sees is its starting point and does not count.
    void activationIsReportedOnReturnsOnly() {
        ActivationWatcher watcher;
        QSignalSpy activated(&watcher, &ActivationWatcher::activated);
        // Reads the real application state first. When the offscreen application is not yet
        // active, the test feeds that first activation itself.
        const bool initiallyActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        if (!initiallyActive) {
            // The first activation is the state the content finds when it appears.
            watcher.stateChanged(Qt::ApplicationActive);
            QCOMPARE(activated.size(), 0);
        }
        watcher.stateChanged(Qt::ApplicationInactive);
        watcher.stateChanged(Qt::ApplicationActive);
        QCOMPARE(activated.size(), 1);
        watcher.stateChanged(Qt::ApplicationHidden);
        QCOMPARE(activated.size(), 1);
        watcher.stateChanged(Qt::ApplicationActive);
        QCOMPARE(activated.size(), 2);
    }
};

QTEST_MAIN(TestKelmoApp)
#include "tst_kelmoapp.moc"
