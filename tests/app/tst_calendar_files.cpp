/*
 * Drives the real application through its file menu to check calendar-file import and export end
 * to end. AppFixture stores a document, builds KelmoApp around test services and launches the main
 * window; each test then calls the window's calendar-file commands and `finishCalendarFile` to
 * wait for the background work before checking feedback, errors, items and the stored bytes. An
 * optional semaphore gate holds each file's work at its start, so tests can observe the busy
 * window and act on it meanwhile. Exported files are decoded back with CalendarImport and compared
 * by item id with the source document. Import tests check the preview plan, its cancel and import
 * buttons, and that unreadable files leave both the items and the stored bytes unchanged.
 */
#include "app/CalendarFileCommands.h"
#include "app/KelmoApp.h"
#include "app/MainWindow.h"
#include "state/AppState.h"
#include "storage/ical/CalendarExport.h"
#include "storage/ical/CalendarImport.h"
#include "support/ItemFactory.h"
#include "support/StorageFixtures.h"
#include "support/TestServices.h"
#include "ui/style/ApplicationLook.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;
using testing::readFile;
using testing::writeFile;

namespace {

// A fixed clock: the family calendar's timed events fall a few days after this day, and the dates
// stored in fixtures are read against it.
const QDateTime fixedNow(QDate(2026, 12, 16), QTime(10, 0));

// Three events: a yearly all-day one, a one-off timed one and a weekly timed one. The import test
// expects one of them to match an existing item, one to be skipped, and the yearly one to be
// stored as a birthday.
const QByteArray familyCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:grandma@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
    "SUMMARY:外婆生日\r\nDTSTART;VALUE=DATE:19400312\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:dinner@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
    "SUMMARY:家庭聚餐\r\nDTSTART:20261220T180000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:weekly@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
    "SUMMARY:周会\r\nDTSTART:20261221T100000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// `gate` is declared before `app`, so it outlives the state whose worker may still be blocked on
// it; `fixture` is built first because the factory reads its services.
struct AppFixture {
    // `held`: each calendar file's work waits for a release of `gate` before it begins.
    explicit AppFixture(const DayDocument& document = {}, bool held = false)
        : fixture(fixedNow, QByteArrayLiteral("Asia/Shanghai")) {
        // The document is stored before the app exists, so launching reads it as the starting
        // data.
        fixture.store(document);
        // The app is given a factory; the services, with the gate hook when `held`, are built only
        // when it asks for its state.
        app = std::make_unique<KelmoApp>([this, held] {
            AppServices services = fixture.services();
            if (held)
                services.calendarFileGate = [this] {
                    // Blocks the file's worker until the test releases one permit; without a
                    // release the work never starts.
                    gate.acquire();
                };
            return std::make_unique<AppState>(std::move(services));
        });
    }
    ~AppFixture() {
        // The state's end waits for the work under way.
        gate.release(1000);
        app.reset();
    }

    MainWindow* launch() {
        app->launch(fixture.preferences);
        MainWindow* window = app->mainWindow();
        // Returns null when there is no window or it never became exposed, so each test can fail
        // with a single QVERIFY.
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    QSemaphore gate;
    StateFixture fixture;
    std::unique_ptr<KelmoApp> app;
    QTemporaryDir files;
};

// A dated birthday and an undated task; used as the stored data, the export source and the content
// of files to import.
DayDocument twoItems() {
    DayDocument document;
    document.items << makeItem(ItemKind::birthday, QStringLiteral("妈妈生日"), Day(1962, 12, 19))
                   << makeItem(ItemKind::task, QStringLiteral("交房租"));
    return document;
}

QList<QUuid> ids(const QList<DayItem>& items) {
    QList<QUuid> ids;
    for (const DayItem& item : items)
        ids << item.id;
    return ids;
}

QList<QUuid> idsInCalendarFile(const QString& path, const Calendar& calendar) {
    // A file that does not decode gives an empty id list, so the comparison fails instead of
    // dereferencing an empty result.
    const auto read = CalendarImport::decode(readFile(path), calendar, 0);
    QList<QUuid> ids;
    for (const CalendarImport::Entry& entry : read ? read->entries : QList<CalendarImport::Entry>{})
        ids << entry.item.id;
    return ids;
}

} // namespace

class CalendarFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        ui::installApplicationLook();
        // Set once for the whole run: the look every window uses, and the application stays alive
        // when a test's window closes.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void fileMenuOffersImportAndExport() {
        AppFixture f;
        MainWindow* window = f.launch();
        QVERIFY(window);
        QMenu* file = window->menuBar()->actions().first()->menu();
        QStringList texts;
        // Separators are recorded as "|" so the whole menu, order included, is compared as one
        // list.
        for (QAction* action : file->actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        QCOMPARE(texts, (QStringList{"新建小事", "|", "导入日历文件…", "导出为日历文件…",
                                     "导入节假日安排…", "|", "设置…", "|", "关闭窗口", "退出"}));
        QCOMPARE(window->menuBar()->actions().first()->text(), QStringLiteral("文件(&F)"));
        QCOMPARE(window->closeAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        QVERIFY(window->importAction()->isEnabled());
        QVERIFY(window->exportAction()->isEnabled());
    }

    void readOnlyRunOffersNeither() {
        AppFixture f;
        // The stored bytes cannot be parsed, which makes this run read-only; events are processed
        // before the actions are checked.
        f.fixture.storeBytes("{ broken");
        MainWindow* window = f.launch();
        QVERIFY(window);
        QCoreApplication::processEvents();
        QVERIFY(!window->importAction()->isEnabled());
        QVERIFY(!window->exportAction()->isEnabled());
    }

    void exportWritesEveryItem() {
        const DayDocument document = twoItems();
        AppFixture f(document);
        MainWindow* window = f.launch();
        QVERIFY(window);
        const QString path = f.files.filePath(QStringLiteral("栖页.ics"));
        // `exportTo` returns true once the work has started; `finishCalendarFile` waits for it
        // before the feedback and the file are read.
        QVERIFY(window->calendarFiles()->exportTo(path));
        f.app->state().finishCalendarFile();
        QCOMPARE(f.app->state().feedback(), std::optional(QStringLiteral("已导出 2 项")));
        // The ids come back in the document's order, so the export keeps the items' order.
        QCOMPARE(idsInCalendarFile(path, f.app->state().calendar()), ids(document.items));
    }

    void failedExportSaysWhy() {
        AppFixture f;
        MainWindow* window = f.launch();
        QVERIFY(window);
        // The folder "missing" does not exist, so writing fails; the error carries the fixed first
        // line and the path.
        const QString path = f.files.filePath(QStringLiteral("missing/栖页.ics"));
        QVERIFY(window->calendarFiles()->exportTo(path));
        f.app->state().finishCalendarFile();
        QVERIFY(f.app->state().error()->startsWith(QStringLiteral("日历文件未能导出。\n")));
        QVERIFY(f.app->state().error()->contains(path));
        QVERIFY(!f.app->state().feedback());
    }

    // The window's export is refused, before any work starts, for the data file however the
    // path reaches it: the file keeps its items.
    void exportOverTheDataFileIsRefused_data() {
        // The symbolic link is made inside the test and points at the data file; the state file is
        // another file under the same folder that must stay untouched too.
        QTest::addColumn<QString>("target");
        QTest::newRow("the data file") << QStringLiteral("data/data.json");
        QTest::newRow("a roundabout path") << QStringLiteral("data/../data/./data.json");
        QTest::newRow("a symbolic link") << QStringLiteral("link.ics");
        QTest::newRow("a state file") << QStringLiteral("state/notifications.json");
    }
    void exportOverTheDataFileIsRefused() {
        QFETCH(QString, target);
        AppFixture f(twoItems());
        MainWindow* window = f.launch();
        QVERIFY(window);
        const QDir root(f.fixture.temporary.path());
        QVERIFY(QFile::link(f.fixture.dataFile(), root.filePath(QStringLiteral("link.ics"))));
        QVERIFY(root.mkpath(QStringLiteral("state")));
        writeFile(root.filePath(QStringLiteral("state/notifications.json")), "{}");
        const QByteArray before = f.fixture.fileBytes();

        // Refused synchronously: `exportTo` returns false, no work starts, yet the error is still
        // set.
        QVERIFY(!window->calendarFiles()->exportTo(root.filePath(target)));
        QVERIFY(!f.app->state().calendarFileBusy());
        QVERIFY(f.app->state().error()->startsWith(QStringLiteral("日历文件未能导出。\n")));
        QVERIFY(!f.app->state().feedback());
        QCOMPARE(f.fixture.fileBytes(), before);
        QCOMPARE(readFile(root.filePath(QStringLiteral("state/notifications.json"))),
                 QByteArray("{}"));
    }

    // The export writes the items as they were when it began, while the window takes input
    // and changes them; a second calendar file waits until it is done.
    void windowAnswersWhileAnExportRuns() {
        const DayDocument document = twoItems();
        // Held, so the export waits at the gate and stays busy while the test works the window.
        AppFixture f(document, true);
        MainWindow* window = f.launch();
        QVERIFY(window);
        AppState& state = f.app->state();
        const QString path = f.files.filePath(QStringLiteral("栖页.ics"));
        QVERIFY(window->calendarFiles()->exportTo(path));
        // Lets the busy state reach the actions and the cursor before they are checked.
        QCoreApplication::processEvents();
        QVERIFY(state.calendarFileBusy());
        QVERIFY(!window->exportAction()->isEnabled());
        QVERIFY(!window->importAction()->isEnabled());
        QCOMPARE(window->cursor().shape(), Qt::BusyCursor);
        // Both a second export and an import are refused while one runs; the second file is
        // checked below never to appear.
        QVERIFY(!window->calendarFiles()->exportTo(f.files.filePath(QStringLiteral("又一个.ics"))));
        QVERIFY(!window->calendarFiles()->previewImport(path));

        window->activateWindow();
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(state.showingEditor());
        QCOMPARE(state.editing()->kind, ItemKind::task);
        // One item removed and one added keeps the count at two but changes the ids, so matching
        // the original ids proves the export wrote its snapshot.
        state.remove(document.items[0]);
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("导出时新建"))));
        QCOMPARE(state.items().size(), 2);

        // One permit starts the held export; then the test waits for it to finish.
        f.gate.release();
        state.finishCalendarFile();
        QCOMPARE(state.feedback(), std::optional(QStringLiteral("已导出 2 项")));
        QCOMPARE(idsInCalendarFile(path, state.calendar()), ids(document.items));
        QVERIFY(!QFileInfo::exists(f.files.filePath(QStringLiteral("又一个.ics"))));
        // The export's copy is let go: the next edit may change the items in place.
        DayItem renamed = state.items()[0];
        renamed.title = QStringLiteral("导出后改名");
        QVERIFY(state.save(renamed));
        QCOMPARE(state.items()[0].title, renamed.title);
        QCoreApplication::processEvents();
        QVERIFY(window->exportAction()->isEnabled());
        QVERIFY(window->importAction()->isEnabled());
        QVERIFY(window->cursor().shape() != Qt::BusyCursor);
    }

    // Quitting while the file is being made waits for it: the file is whole.
    void quittingFinishesTheExport() {
        const DayDocument document = twoItems();
        AppFixture f(document, true);
        MainWindow* window = f.launch();
        QVERIFY(window);
        // The calendar is copied now because the state is gone once the app is reset.
        const Calendar calendar = f.app->state().calendar();
        const QString path = f.files.filePath(QStringLiteral("栖页.ics"));
        QVERIFY(window->calendarFiles()->exportTo(path));
        // Nothing is written while the work is held at the gate.
        QVERIFY(!QFileInfo::exists(path));
        f.gate.release();
        // Resetting the app waits for the export released just before, so the file is complete
        // when read.
        f.app.reset();
        QCOMPARE(idsInCalendarFile(path, calendar), ids(document.items));
    }

    void importShowsThePreviewThenStores() {
        DayDocument document;
        // Same title and date as the file's one-off event, which makes that event the duplicate.
        document.items << makeItem(ItemKind::task, QStringLiteral("家庭聚餐"), Day(2026, 12, 20));
        AppFixture f(document);
        MainWindow* window = f.launch();
        QVERIFY(window);
        const QString path = f.files.filePath(QStringLiteral("家庭.ics"));
        writeFile(path, familyCalendar);
        const QByteArray before = f.fixture.fileBytes();

        // Cancelling changes nothing.
        QVERIFY(window->calendarFiles()->previewImport(path));
        // The preview exists only after the read finishes, so the wait comes before looking for
        // it.
        f.app->state().finishCalendarFile();
        ui::ImportPreviewDialog* preview = window->calendarFiles()->preview();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->windowModality(), Qt::WindowModal);
        QCOMPARE(preview->plan().duplicates(), 1);
        QCOMPARE(preview->plan().skipped(), 1);
        // Cancelling stores nothing: the data file keeps its bytes.
        preview->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        QCOMPARE(f.fixture.fileBytes(), before);

        QVERIFY(window->calendarFiles()->previewImport(path));
        f.app->state().finishCalendarFile();
        preview = window->calendarFiles()->preview();
        QVERIFY(preview);
        // The import stores only the yearly event, after the existing item; writes happen later,
        // so the bytes are compared only after `waitForWrites`.
        preview->findChild<QPushButton*>(QStringLiteral("importButton"))->click();
        const QList<DayItem>& items = f.app->state().items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[1].title, QStringLiteral("外婆生日"));
        QCOMPARE(items[1].kind, ItemKind::birthday);
        QCOMPARE(f.app->state().feedback(), std::optional(QStringLiteral("已导入 1 项")));
        f.app->state().waitForWrites();
        QVERIFY(f.fixture.fileBytes() != before);
    }

    // The preview was planned against the items as they were when the file was read; an item
    // of the file stored since then is not stored twice.
    void itemStoredSinceThePreviewIsNotStoredTwice() {
        const DayDocument document = twoItems();
        // Only the birthday is stored; the file holds both items, so the plan counts one new item.
        AppFixture f(DayDocument{1, {document.items[0]}});
        MainWindow* window = f.launch();
        QVERIFY(window);
        AppState& state = f.app->state();
        const QString path = f.files.filePath(QStringLiteral("栖页.ics"));
        writeFile(path, CalendarExport::encode(document.items, state.currentDay()));

        QVERIFY(window->calendarFiles()->previewImport(path));
        state.finishCalendarFile();
        ui::ImportPreviewDialog* preview = window->calendarFiles()->preview();
        QVERIFY(preview);
        QCOMPARE(preview->plan().total(false), 1);
        // The task is stored directly while the preview is open, making the plan out of date.
        QVERIFY(state.save(document.items[1]));
        state.waitForWrites();
        const QByteArray stored = f.fixture.fileBytes();

        // The import then stops with an error: items are exactly the document's, nothing is stored
        // twice and the data file keeps its bytes.
        preview->findChild<QPushButton*>(QStringLiteral("importButton"))->click();
        QCOMPARE(ids(state.items()), ids(document.items));
        QVERIFY(state.error()->startsWith(QStringLiteral("导入未完成，原记录已保留。\n")));
        state.waitForWrites();
        QCOMPARE(f.fixture.fileBytes(), stored);
    }

    void unreadableFileOpensNoPreview_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("文件或文件夹不存在");
        QTest::newRow("no calendar") << QByteArray("BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n")
                                     << QStringLiteral("这不是可以识别的日历文件");
        // Files that once ended the process while libical freed them or while we read them.
        QTest::newRow("300 000 nested components")
            << "BEGIN:VCALENDAR\r\n" + QByteArray("BEGIN:X-A\r\n").repeated(300000) +
                   QByteArray("END:X-A\r\n").repeated(300000) + "END:VCALENDAR\r\n"
            << QStringLiteral("嵌套超过 16 层");
        // Deep nesting is expected to be refused with the same nesting-limit reason as the nested
        // components.
        QTest::newRow("1 000 000 nested calendars")
            << QByteArray("BEGIN:VCALENDAR\r\n").repeated(1000000) +
                   QByteArray("END:VCALENDAR\r\n").repeated(1000000)
            << QStringLiteral("嵌套超过 16 层");
        // These bytes are not valid UTF-8 and are expected to fail GB18030 as well.
        QTest::newRow("Latin-1") << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Caf\xe9 "
                                               "\xe0 Paris\r\nDTSTART;VALUE=DATE:20240512\r\n"
                                               "END:VEVENT\r\nEND:VCALENDAR\r\n")
                                 << QStringLiteral("既不是 UTF-8 编码，也不能按 GB18030 编码读取");
    }

    // For every row: no preview opens, the error starts with the import header and names the
    // reason, printed in full on failure, and items and stored bytes stay as before.
    void unreadableFileOpensNoPreview() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const DayDocument document = twoItems();
        AppFixture f(document);
        MainWindow* window = f.launch();
        QVERIFY(window);
        const QByteArray before = f.fixture.fileBytes();
        const QString path = f.files.filePath(QStringLiteral("x.ics"));
        if (!bytes.isEmpty())
            writeFile(path, bytes);
        QVERIFY(window->calendarFiles()->previewImport(path));
        f.app->state().finishCalendarFile();
        QVERIFY(!window->calendarFiles()->preview());
        const std::optional<QString> error = f.app->state().error();
        QVERIFY(error);
        QVERIFY(error->startsWith(QStringLiteral("日历文件未能导入，原记录没有改动。\n")));
        QVERIFY2(error->contains(reason), qPrintable(*error));
        QCOMPARE(ids(f.app->state().items()), ids(document.items));
        f.app->state().waitForWrites();
        QCOMPARE(f.fixture.fileBytes(), before);
    }
};

QTEST_MAIN(CalendarFilesTest)
#include "tst_calendar_files.moc"
