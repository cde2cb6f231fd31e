/*
 * Tests ContentView by building an AppState over a StateFixture with a fixed clock and the
 * Asia/Shanghai time zone, then driving it the way a user or the state itself would. Each test
 * clicks rows and buttons, types into fields or writes the state directly, then checks the widgets
 * the view keeps. These include the sidebar rows and their counts, the top bar subtitle and search
 * field, the editor sheet, the error alert and the feedback toast. ViewFixture owns the state and
 * the view, and tears the view down before the state it was built over. settle is the step that
 * brings the view up to date after a write. PaintCounter watches one window's paint events, to
 * prove that writes the window does not show cause no repaint.
 */
#include "state/AppState.h"
#include "state/DocumentPreload.h"
#include "support/FileSizeLimit.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/TestServices.h"
#include "ui/calendar/CalendarContent.h"
#include "ui/calendar/DayAgenda.h"
#include "ui/calendar/NextDaysPanel.h"
#include "ui/editor/ItemEditor.h"
#include "ui/lists/EmptyState.h"
#include "ui/lists/InkLabel.h"
#include "ui/lists/ListContent.h"
#include "ui/main/ContentView.h"
#include "ui/main/EditorSheet.h"
#include "ui/main/ErrorAlert.h"
#include "ui/main/FeedbackToast.h"
#include "ui/main/SearchField.h"
#include "ui/main/SectionRow.h"
#include "ui/main/Sidebar.h"
#include "ui/main/SymbolButton.h"
#include "ui/main/TopBar.h"
#include "ui/style/TintLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <future>

using namespace kelmo;
using namespace kelmo::test;
using namespace kelmo::ui;

// These declarations let QTest::addColumn and QFETCH carry these types in data rows; without them
// the data-driven tests would not compile.
Q_DECLARE_METATYPE(kelmo::AppSection)
Q_DECLARE_METATYPE(kelmo::ItemKind)
Q_DECLARE_METATYPE(kelmo::DayDocument)

namespace {

// Wednesday 16 December 2026, 10:00 in Shanghai.
const QDateTime fixedNow(QDate(2026, 12, 16), QTime(10, 0));
// Same date as fixedNow, so items dated here count as today's in the calendar subtitle ("2
// 件今日安排").
const Day today(2026, 12, 16);

// The whole document the counts run over: 3 open tasks (one today), 2 completed tasks, one
// completed birthday, a birthday today and an anniversary on another day.
DayDocument sampleDocument() {
    // The positions matter. Index 0 is the open task due today and index 6 is the birthday on
    // 12-16, which repaintsOnlyWhatShowsAChange picks by index. Reordering these items changes
    // what that test marks important.
    DayDocument document;
    // The tests derive their counts from these items. There are 3 open tasks, 3 completed items
    // (two tasks and the birthday), and 2 items on today: the task due today and the birthday
    // recurring on 16 December.
    document.items = {
        makeItem(ItemKind::task, QStringLiteral("交房租"), today),
        makeItem(ItemKind::task, QStringLiteral("买菜")),
        makeItem(ItemKind::task, QStringLiteral("写周报"), Day(2026, 12, 20)),
        completed(makeItem(ItemKind::task, QStringLiteral("洗车"), today)),
        completed(makeItem(ItemKind::task, QStringLiteral("取快递"))),
        completed(makeItem(ItemKind::birthday, QStringLiteral("老同学"), Day(1990, 1, 2))),
        makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1960, 12, 16)),
        makeItem(ItemKind::anniversary, QStringLiteral("相识"), Day(2015, 6, 1)),
    };
    return document;
}

// Builds the state and view the way most tests need them. Because the ContentView holds the
// AppState it was given, the destructor resets the view first, then the state, and both before the
// StateFixture member goes.
struct ViewFixture {
    // With `holdSettingsAnswer`, notifications are authorised but the answer saying so waits
    // for the test to release it.
    explicit ViewFixture(const DayDocument& stored = sampleDocument(), bool readable = true,
                         std::chrono::milliseconds feedbackDuration = std::chrono::seconds(3),
                         bool holdSettingsAnswer = false)
        : fixture(fixedNow, QByteArrayLiteral("Asia/Shanghai")) {
        // The held answer lets a test release it later and watch what that single write does to
        // the window.
        if (holdSettingsAnswer) {
            fixture.center->settingsAnswer = AuthorizationStatus::authorized;
            fixture.center->holdsSettingsAnswer = true;
        }
        // An unreadable file is written as bytes that are not valid JSON. The state then starts
        // unable to write and with an error set, which readOnlyStartDisablesNewAndShowsTheAlert
        // relies on.
        if (readable)
            fixture.store(stored);
        else
            fixture.storeBytes(QByteArrayLiteral("{ not json"));
        AppServices services = fixture.services();
        // Sets how long a notify stays as feedback; toastLeavesWhenFeedbackGoes passes 1 ms so the
        // feedback ends almost at once.
        services.feedbackDuration = feedbackDuration;
        state = std::make_unique<AppState>(services);
        view = std::make_unique<ContentView>(*state);
        // A fixed size keeps the geometry checks meaningful: toast placement within 60 of the
        // bottom, and an alert narrower than the view.
        view->resize(1160, 800);
    }
    ~ViewFixture() {
        view.reset();
        state.reset();
    }
    void show() {
        view->show();
        // QVERIFY in a void helper records the failure and returns from show only, so a caller
        // whose window never appears still continues to its own checks.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        settle();
    }
    // Lets the coalesced refresh (and the deferred presentations) run.
    void settle() {
        // Two passes, so that events posted while the first pass runs are handled too. refreshNow
        // then makes the view catch up at once with whatever is still pending.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        view->refreshNow();
    }

    StateFixture fixture;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ContentView> view;
};

// Counts the paints of the widgets of one window.
class PaintCounter : public QObject {
public:
    // Installed on the application, not on the window, so it sees paint events for every child
    // widget; eventFilter then keeps only those whose top-level window is m_window.
    explicit PaintCounter(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;
    // Class names of the painted widgets, joined into the failure message so a stray repaint can
    // be traced.
    QStringList painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            ++paints;
            painted << QString::fromLatin1(watched->metaObject()->className());
        }
        // Returning false lets every paint go through; the filter only counts.
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

class TestContentView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row for every ordered pair of sections, including moving to the section already current.
    void sectionRowSetsSectionAndClearsQuery_data() {
        QTest::addColumn<AppSection>("from");
        QTest::addColumn<AppSection>("row");
        for (AppSection from : allSections)
            for (AppSection row : allSections)
                QTest::addRow("%s to %s", qPrintable(rawValue(from)), qPrintable(rawValue(row)))
                    << from << row;
    }
    void sectionRowSetsSectionAndClearsQuery() {
        QFETCH(AppSection, from);
        QFETCH(AppSection, row);
        ViewFixture f;
        f.state->setSection(from);
        // Set before the click, so the test can see that choosing a row clears the query.
        f.state->setQuery(QStringLiteral("房租"));
        f.show();

        QTest::mouseClick(f.view->sidebar()->row(row), Qt::LeftButton);
        QCOMPARE(f.state->section(), row);
        QCOMPARE(f.state->query(), QString());
        f.settle();
        for (AppSection section : allSections)
            QCOMPARE(f.view->sidebar()->row(section)->isCurrent(), section == row);
        QCOMPARE(f.view->topBar()->title()->text(), rawValue(row));
        // The stacked content shows page 0 for the calendar and page 1 for every list section.
        QCOMPARE(f.view->sectionContent()->currentIndex(), row == AppSection::calendar ? 0 : 1);
    }

    void onlyTheTasksRowCountsOpenTasks_data() {
        QTest::addColumn<DayDocument>("document");
        QTest::addColumn<int>("count");
        QTest::addRow("sample") << sampleDocument() << 3;
        // An empty document must show a count of 0 on the tasks row, not hide the count.
        QTest::addRow("empty shows 0") << DayDocument{} << 0;
    }
    void onlyTheTasksRowCountsOpenTasks() {
        QFETCH(DayDocument, document);
        QFETCH(int, count);
        ViewFixture f(document);
        for (AppSection section : allSections) {
            // Only the tasks row carries a number; every other row must return no value at all.
            const std::optional<int> shown = f.view->sidebar()->row(section)->count();
            if (section == AppSection::tasks)
                QCOMPARE(shown, std::optional<int>(count));
            else
                QVERIFY(!shown);
        }
    }

    // While a long file is still being read the views show the empty document that stands in
    // for it; none of them may say there is nothing (no empty-state text, hint or count) until
    // the file is in, and then they say what it holds, nothing at all included.
    void whileTheFileIsReadNothingClaimsItIsEmpty_data() {
        // emptyAfter is true only for the empty-file rows, where the empty state must appear once
        // loading ends.
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<DayDocument>("stored");
        QTest::addColumn<QString>("subtitleAfter");
        QTest::addColumn<bool>("emptyAfter");
        QTest::addRow("calendar") << AppSection::calendar << sampleDocument()
                                  << QStringLiteral("2 件今日安排") << false;
        QTest::addRow("calendar, empty file")
            << AppSection::calendar << DayDocument{} << QStringLiteral("0 件今日安排") << true;
        QTest::addRow("tasks") << AppSection::tasks << sampleDocument()
                               << QStringLiteral("3 件待办") << false;
        QTest::addRow("tasks, empty file")
            << AppSection::tasks << DayDocument{} << QStringLiteral("0 件待办") << true;
        QTest::addRow("anniversaries") << AppSection::anniversaries << sampleDocument()
                                       << QStringLiteral("生日与值得记住的日子") << false;
        QTest::addRow("completed") << AppSection::completed << sampleDocument()
                                   << QStringLiteral("3 件小事已完成") << false;
    }
    void whileTheFileIsReadNothingClaimsItIsEmpty() {
        QFETCH(AppSection, section);
        QFETCH(DayDocument, stored);
        QFETCH(QString, subtitleAfter);
        QFETCH(bool, emptyAfter);
        // Built by hand instead of through ViewFixture, because the preload has to be replaced
        // before the AppState is created.
        StateFixture fixture(fixedNow, QByteArrayLiteral("Asia/Shanghai"));
        fixture.store(stored);
        // gate holds the preload's reading thread. open sets it at most once, because a second
        // set_value on a std::promise throws.
        std::promise<void> gate;
        bool opened = false;
        const auto open = [&] {
            if (!std::exchange(opened, true))
                gate.set_value();
        };
        AppServices services = fixture.services();
        services.preload =
            DocumentPreload::start(fixture.dataDirectory, [directory = fixture.dataDirectory,
                                                           opened = gate.get_future().share()] {
                opened.wait();
                return LocalRepository(directory).loadWithIdentity();
            });
        auto state = std::make_unique<AppState>(services);
        auto view = std::make_unique<ContentView>(*state);
        // The guard releases the gate on every exit, failures included. Otherwise the reading
        // thread would wait forever while the state and view are torn down.
        const auto cleanUp = qScopeGuard([&] {
            open();
            view.reset();
            state.reset();
        });
        // The preload is blocked, so the state must still report loading here.
        QVERIFY(state->isLoading());
        state->setSection(section);
        view->resize(1160, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->refreshNow();

        const bool calendar = section == AppSection::calendar;
        const auto emptyStateShown = [&] {
            if (calendar) {
                DayAgenda* agenda = view->calendarContent()->agenda();
                return agenda->showsEmptyState() && agenda->emptyState()->isVisible();
            }
            ListContent* list = view->listContent();
            return list->showsEmptyState() && list->emptyState()->isVisible();
        };
        // No value at all, rather than 0: a 0 while reading would claim the file is empty.
        const std::optional<int> noCount;
        QVERIFY(!emptyStateShown());
        QCOMPARE(view->sidebar()->row(AppSection::tasks)->count(), noCount);
        if (calendar)
            QVERIFY(!view->calendarContent()->nextDays()->hint()->isVisible());
        // The anniversaries subtitle is fixed text, not a count, so it is exempt from the
        // blank-while-reading rule.
        if (section != AppSection::anniversaries)
            QCOMPARE(view->topBar()->subtitle()->text(), QString());
        // The blank line keeps its place: nothing below it moves when the count comes.
        const QRect lineWhileReading = view->topBar()->subtitle()->geometry();

        open();
        // QTRY_VERIFY spins the event loop until the preload's result has reached the state.
        QTRY_VERIFY(!state->isLoading());
        view->refreshNow();
        QCoreApplication::processEvents();
        QCOMPARE(view->topBar()->subtitle()->text(), subtitleAfter);
        const QRect line = view->topBar()->subtitle()->geometry();
        // Top and height are compared with the blank line's, so the count appearing shifts nothing
        // in the top bar.
        QCOMPARE(line.top(), lineWhileReading.top());
        QCOMPARE(line.height(), lineWhileReading.height());
        QCOMPARE(emptyStateShown(), emptyAfter);
        QCOMPARE(view->sidebar()->row(AppSection::tasks)->count(),
                 std::optional<int>(stored.items.isEmpty() ? 0 : 3));
        if (calendar)
            QCOMPARE(view->calendarContent()->nextDays()->hint()->isVisible(), emptyAfter);
    }

    void sidebarShowsTodayInChinese() {
        ViewFixture f;
        // The static formatter is checked first; the label search then confirms the sidebar
        // formats the fixed clock's date the same way.
        QCOMPARE(Sidebar::dateLine(QDate(2026, 12, 16)), QStringLiteral("12月16日 星期三"));
        const auto labels = f.view->sidebar()->findChildren<QLabel*>();
        QVERIFY(std::ranges::any_of(labels, [](const QLabel* label) {
            return label->text() == QStringLiteral("12月16日 星期三");
        }));
    }

    // Expected texts follow sampleDocument: 2 today, 3 open tasks, 3 completed.
    void subtitlesCountTheWholeDocument_data() {
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<QString>("subtitle");
        // Today: the open task and the birthday; the completed task dated today is not.
        QTest::addRow("calendar") << AppSection::calendar << QStringLiteral("2 件今日安排");
        QTest::addRow("tasks") << AppSection::tasks << QStringLiteral("3 件待办");
        QTest::addRow("anniversaries")
            << AppSection::anniversaries << QStringLiteral("生日与值得记住的日子");
        // Every completed item, whatever its kind.
        QTest::addRow("completed") << AppSection::completed << QStringLiteral("3 件小事已完成");
    }
    void subtitlesCountTheWholeDocument() {
        QFETCH(AppSection, section);
        QFETCH(QString, subtitle);
        ViewFixture f;
        // A search that matches nothing, and another selected day, change no count.
        f.state->setQuery(QStringLiteral("找不到的字"));
        // 20 December holds an open task, so selecting it would change a count based on the
        // selected day; the subtitle must still count today.
        f.state->setSelectedDay(Day(2026, 12, 20));
        f.state->setSection(section);
        f.settle();
        QCOMPARE(f.view->topBar()->subtitle()->text(), subtitle);
    }

    void newButtonPassesKindAndDay_data() {
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<bool>("dated");
        // The calendar passes the selected day; elsewhere no day is passed, and newItem gives
        // an anniversary the selected day and a task none.
        QTest::addRow("calendar") << AppSection::calendar << ItemKind::task << true;
        QTest::addRow("tasks") << AppSection::tasks << ItemKind::task << false;
        QTest::addRow("anniversaries")
            << AppSection::anniversaries << ItemKind::anniversary << true;
        QTest::addRow("completed") << AppSection::completed << ItemKind::task << false;
    }
    void newButtonPassesKindAndDay() {
        QFETCH(AppSection, section);
        QFETCH(ItemKind, kind);
        QFETCH(bool, dated);
        ViewFixture f;
        f.state->setSection(section);
        f.state->setSelectedDay(Day(2026, 12, 24));
        f.show();
        // Found by object name, so the test clicks the same button a user would rather than
        // calling into the top bar.
        SymbolButton* button = f.view->findChild<SymbolButton*>(QStringLiteral("new-item"));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(f.state->showingEditor());
        QVERIFY(f.state->editing());
        QCOMPARE(f.state->editing()->kind, kind);
        QCOMPARE(f.state->editing()->day,
                 dated ? std::optional<Day>(Day(2026, 12, 24)) : std::nullopt);
    }

    void readOnlyStartDisablesNewAndShowsTheAlert_data() {
        QTest::addColumn<QString>("dismissal");
        QTest::addRow("button") << QStringLiteral("button");
        QTest::addRow("escape") << QStringLiteral("escape");
        QTest::addRow("close") << QStringLiteral("close");
    }
    void readOnlyStartDisablesNewAndShowsTheAlert() {
        QFETCH(QString, dismissal);
        // An empty document with the unreadable flag: the file holds malformed bytes, so the state
        // opens unable to write.
        ViewFixture f({}, false);
        QVERIFY(!f.state->canWrite());
        // Read before show so the later checks compare against the error as the state first
        // reported it.
        const QString error = *f.state->error();
        f.show();

        SymbolButton* button = f.view->topBar()->newButton();
        QVERIFY(!button->isEnabled());
        // Clicking a disabled button must not open the editor.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!f.state->showingEditor());

        // QTRY because the alert is presented after the refresh, not at the moment of show.
        QTRY_VERIFY(f.view->alert()->box());
        QMessageBox* box = f.view->alert()->box();
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        // The alert shows exactly two texts, a fixed title and the error, in that order.
        QCOMPARE(shownTexts(box), (QStringList{QStringLiteral("未能完成操作"), error}));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), QStringLiteral("知道了"));
        // Presenting it changed nothing.
        QCOMPARE(f.state->error(), std::optional<QString>(error));

        // Each of the three dismissals must end in the state's error being cleared and the box
        // being gone.
        if (dismissal == QLatin1String("button"))
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        else if (dismissal == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
        QTRY_VERIFY(!f.state->error());
        f.settle();
        QVERIFY(!f.view->alert()->box());
        // The sidebar still works in a read-only run.
        QTest::mouseClick(f.view->sidebar()->row(AppSection::tasks), Qt::LeftButton);
        QCOMPARE(f.state->section(), AppSection::tasks);
    }

    // The texts a window shows, as a screen reader reads them.
    static QStringList shownTexts(QWidget* window) {
        // Reads only the direct accessible children of the window, in child order, and keeps
        // static texts with a non-empty name. For a message box that yields its title, then its
        // body.
        QStringList texts;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
        // A window with no accessible interface yields an empty list instead of a crash.
        for (int i = 0; root && i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            if (child->role() == QAccessible::StaticText &&
                !child->text(QAccessible::Name).isEmpty())
                texts << child->text(QAccessible::Name);
        }
        return texts;
    }

    void alertShowsTheErrorAsItIs_data() {
        QTest::addColumn<QString>("error");
        // Each row holds text that could be read as markup, entities or collapsible spaces. The
        // accessible name must equal the raw string, which shows the text is displayed literally.
        QTest::addRow("markup and a line break") << QStringLiteral("<b>粗体</b>\n/tmp/<数据>");
        QTest::addRow("a link") << QStringLiteral("<a href=\"https://example.com\">打开</a>");
        QTest::addRow("an entity") << QStringLiteral("&lt;data.json&gt; &amp; 其他");
        QTest::addRow("runs of spaces") << QStringLiteral("磁盘   已满");
        // About 300 characters with no break opportunity, used for the width check below.
        QTest::addRow("a long path") << QStringLiteral("无法写入 /home/") + QString(300, u'长') +
                                            QStringLiteral("/data.json");
    }
    void alertShowsTheErrorAsItIs() {
        QFETCH(QString, error);
        ViewFixture f;
        f.show();
        f.state->setError(error);
        f.settle();
        QTRY_VERIFY(f.view->alert()->box());
        QMessageBox* box = f.view->alert()->box();
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(shownTexts(box), (QStringList{QStringLiteral("未能完成操作"), error}));
        // A long text wraps instead of widening the alert beyond the window.
        QVERIFY(box->width() < f.view->width());
        // A new error while shown replaces the text in place.
        f.state->setError(error + QStringLiteral("<i>"));
        f.settle();
        // The same QMessageBox pointer: the text changes in place rather than a second alert
        // opening.
        QCOMPARE(f.view->alert()->box(), box);
        QCOMPARE(shownTexts(box).value(1), error + QStringLiteral("<i>"));
        box->close();
        QTRY_VERIFY(!f.state->error());
    }

    void toastFollowsFeedback() {
        ViewFixture f;
        f.show();
        FeedbackToast* toast = f.view->toast();
        QVERIFY(!toast->isPresented());

        f.state->notify(QStringLiteral("已删除"));
        f.settle();
        QVERIFY(toast->isPresented());
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->message(), QStringLiteral("已删除"));
        // Waits for the presentation to finish, so the geometry below is the resting position, not
        // a frame mid-animation.
        QTRY_COMPARE(toast->progress(), 1.0);
        // Centred at the bottom, 24 above the edge plus the shadow's margin.
        const QRect shown = toast->geometry();
        QVERIFY(qAbs(shown.center().x() - f.view->width() / 2) <= 1);
        QVERIFY(shown.bottom() < f.view->height());
        // 60 bounds the 24-pixel gap plus the shadow margin, so the toast sits in the bottom strip
        // of the view.
        QVERIFY(shown.bottom() > f.view->height() - 60);

        // A new text while shown changes in place.
        f.state->notify(QStringLiteral("完成一件小事"));
        f.settle();
        QCOMPARE(toast->message(), QStringLiteral("完成一件小事"));
        // Progress stays at 1.0: replacing the message does not restart the entrance.
        QCOMPARE(toast->progress(), 1.0);
    }

    void toastLeavesWhenFeedbackGoes() {
        // Feedback lasts 1 ms, so it ends as soon as the event loop runs.
        ViewFixture f(sampleDocument(), true, std::chrono::milliseconds(1));
        f.show();
        FeedbackToast* toast = f.view->toast();
        f.state->notify(QStringLiteral("已删除"));
        // Shown before the event loop can end the feedback's time.
        f.view->refreshNow();
        // Checked before any event processing; after that the feedback may already be gone.
        QVERIFY(toast->isPresented());
        QTRY_VERIFY(!f.state->feedback());
        QTRY_VERIFY(!toast->isPresented());
        // Once dismissed, the toast is hidden as well as marked not presented.
        QVERIFY(!toast->isVisible());
    }

    void toastSlidesUnlessMotionIsReduced_data() {
        QTest::addColumn<bool>("reduce");
        QTest::addRow("slide and fade") << false;
        QTest::addRow("fade alone") << true;
    }
    void toastSlidesUnlessMotionIsReduced() {
        QFETCH(bool, reduce);
        ViewFixture f;
        // Set before show, so the first presentation already uses the chosen motion.
        f.view->setReduceMotion(reduce);
        f.show();
        FeedbackToast* toast = f.view->toast();
        toast->setMessage(QStringLiteral("已删除"));
        // Read right after setMessage, when the entrance has just begun.
        const int startTop = toast->y();
        QTRY_COMPARE(toast->progress(), 1.0);
        const int restingTop = toast->y();
        if (reduce)
            QCOMPARE(startTop, restingTop);
        else
            QVERIFY(startTop > restingTop);
    }

    void searchFieldWritesQueryAndKeepsTheCursor() {
        ViewFixture f;
        f.state->setSection(AppSection::tasks);
        f.show();
        SearchField* search = f.view->topBar()->searchField();
        QVERIFY(search->isVisible());
        QLineEdit* edit = search->lineEdit();
        QCOMPARE(edit->placeholderText(), QStringLiteral("搜索"));
        QCOMPARE(edit->accessibleName(), QStringLiteral("搜索日程"));

        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QCOMPARE(f.state->query(), QStringLiteral("abc"));
        // Moving the cursor after typing checks that refreshes do not reset it to the end.
        edit->setCursorPosition(1);
        f.settle();
        QCOMPARE(edit->cursorPosition(), 1);
        // Writing back the same text must leave the cursor where the user put it.
        f.state->setQuery(QStringLiteral("abc"));
        f.settle();
        QCOMPARE(edit->cursorPosition(), 1);

        // A query written elsewhere reaches the field.
        f.state->setQuery(QStringLiteral("房租"));
        f.settle();
        QCOMPARE(edit->text(), QStringLiteral("房租"));

        // The calendar hides the field but keeps the query.
        f.state->setSection(AppSection::calendar);
        f.settle();
        // Hidden in the calendar, yet the query survives for when a list section returns.
        QVERIFY(!search->isVisible());
        QCOMPARE(f.state->query(), QStringLiteral("房租"));
    }

    void editorSheetFollowsShowingEditor_data() {
        QTest::addColumn<QString>("closing");
        QTest::addRow("editor asks") << QStringLiteral("editor");
        QTest::addRow("escape") << QStringLiteral("escape");
        QTest::addRow("state") << QStringLiteral("state");
    }
    // Three routes must each clear showingEditor and remove the dialog: the editor's own request,
    // Escape, and the state.
    void editorSheetFollowsShowingEditor() {
        QFETCH(QString, closing);
        ViewFixture f;
        f.show();
        f.state->newItem(ItemKind::task);
        f.settle();
        QTRY_VERIFY(f.view->sheet()->dialog());
        QDialog* dialog = f.view->sheet()->dialog();
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        auto* editor = dialog->findChild<ItemEditor*>();
        QVERIFY(editor);

        if (closing == QLatin1String("editor"))
            Q_EMIT editor->closeRequested();
        else if (closing == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            f.state->setShowingEditor(false);
        QTRY_VERIFY(!f.state->showingEditor());
        f.settle();
        QTRY_VERIFY(!f.view->sheet()->dialog());

        // It opens again for the next item.
        f.state->newItem(ItemKind::task);
        f.settle();
        QTRY_VERIFY(f.view->sheet()->dialog());
    }

    // The sheet is a window of its own over the main window; the capsule comes above it as a
    // small window at the same place, and goes back into the view when the sheet closes.
    void toastStaysAboveTheSheet_data() {
        QTest::addColumn<bool>("sheetFirst");
        QTest::addRow("message while the sheet is open") << true;
        QTest::addRow("sheet opens over the message") << false;
    }
    // sheetFirst chooses whether the message arrives while the sheet is open, or the sheet opens
    // over a toast already resting in the view.
    void toastStaysAboveTheSheet() {
        QFETCH(bool, sheetFirst);
        ViewFixture f;
        f.show();
        FeedbackToast* toast = f.view->toast();
        const auto openSheet = [&f] {
            f.state->newItem(ItemKind::task);
            f.settle();
            QTRY_VERIFY(f.view->sheet()->dialog() && f.view->sheet()->dialog()->isVisible());
        };
        if (sheetFirst)
            openSheet();
        f.state->notify(QStringLiteral("已开启系统通知"));
        f.settle();
        if (!sheetFirst) {
            QTRY_COMPARE(toast->progress(), 1.0);
            // Before any sheet is open, the toast is an ordinary child of the view.
            QVERIFY(!toast->isFloating());
            openSheet();
        }
        QDialog* sheet = f.view->sheet()->dialog();
        QVERIFY(sheet);
        QTRY_VERIFY(toast->isFloating());
        QVERIFY(toast->isWindow());
        QVERIFY(toast->isVisible());
        // Parented, as a window, to the sheet's window, so the platform keeps it stacked above the
        // sheet.
        QCOMPARE(toast->windowHandle()->transientParent(), sheet->windowHandle());
        // Where it sits inside the view: bottom centre, 24 above the edge plus the shadow.
        const QRect global = toast->geometry();
        // The view's rectangle in global coordinates, since a floating toast's geometry is
        // measured on the screen.
        const QRect view(f.view->mapToGlobal(QPoint()), f.view->size());
        QVERIFY(qAbs(global.center().x() - view.center().x()) <= 1);
        QVERIFY(global.bottom() < view.bottom());
        QVERIFY(global.bottom() > view.bottom() - 60);

        // Closing the sheet must bring the toast back as a child of the view, still visible and
        // centred.
        sheet->reject();
        QTRY_VERIFY(!toast->isFloating());
        QVERIFY(!toast->isWindow());
        QCOMPARE(toast->parentWidget(), f.view.get());
        QVERIFY(toast->isVisible());
        QVERIFY(qAbs(toast->geometry().center().x() - f.view->width() / 2) <= 1);
    }

    // Sheets and alerts belong to the main window: no minimise or maximise button of their own.
    void dialogsCarryNoMinimiseOrMaximise() {
        ViewFixture f;
        f.show();
        f.state->newItem(ItemKind::task);
        f.settle();
        QTRY_VERIFY(f.view->sheet()->dialog());
        f.state->setError(QStringLiteral("磁盘已满"));
        f.settle();
        QTRY_VERIFY(f.view->alert()->box());
        // Checks both the sheet and the alert while both are open.
        for (QWidget* dialog : {static_cast<QWidget*>(f.view->sheet()->dialog()),
                                static_cast<QWidget*>(f.view->alert()->box())}) {
            const Qt::WindowFlags flags = dialog->windowFlags();
            QVERIFY(flags & Qt::CustomizeWindowHint);
            QVERIFY(flags & Qt::WindowCloseButtonHint);
            QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        }
        // Closed before the fixture goes, so no modal window outlives the test.
        f.view->alert()->box()->close();
        f.view->sheet()->dialog()->reject();
    }

    // Someone else changes the file while the sheet is open: every view shows the new
    // document, and the sheet stays as it is, the user's text in it.
    void openEditorKeepsItsTextAcrossAReload() {
        ViewFixture f;
        f.show();
        // Lets the state finish its own writes first, so the only change to the file is the save
        // below.
        f.state->waitForWrites();
        f.state->newItem(ItemKind::task);
        f.settle();
        QTRY_VERIFY(f.view->sheet()->dialog());
        QDialog* dialog = f.view->sheet()->dialog();
        auto* title = dialog->findChild<QLineEdit*>(QStringLiteral("titleField"));
        QVERIFY(title);
        title->setText(QStringLiteral("正在写"));
        // 2 today before the change.
        QCOMPARE(f.view->topBar()->subtitle()->text(), QStringLiteral("2 件今日安排"));

        DayDocument changed = f.state->document();
        changed.items << makeItem(ItemKind::task, QStringLiteral("别处加的"), today);
        // Saved straight through LocalRepository, not the state, so the state learns of it only by
        // reloading the file.
        QVERIFY(LocalRepository(f.fixture.dataDirectory).save(changed));
        QTRY_COMPARE(f.state->document(), changed);
        f.settle();
        // The added task is due today, so the calendar's count goes from 2 to 3.
        QCOMPARE(f.view->topBar()->subtitle()->text(), QStringLiteral("3 件今日安排"));
        // The same dialog object with the typed text intact: the reload did not rebuild the sheet.
        QCOMPARE(f.view->sheet()->dialog(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(title->text(), QStringLiteral("正在写"));
    }

    void failedWriteBringsTheSheetBackUnderTheAlert() {
        ViewFixture f;
        f.show();
        f.state->newItem(ItemKind::task);
        f.settle();
        QTRY_VERIFY(f.view->sheet()->dialog());
        auto* title =
            f.view->sheet()->dialog()->findChild<QLineEdit*>(QStringLiteral("titleField"));
        title->setText(QStringLiteral("写不进去"));
        {
            // Within this scope, writes are refused by a file size limit of 0. waitForWrites runs
            // inside it, so the write actually happens while the limit is in place.
            const testing::FileSizeLimit refused(0);
            // Return submits the editor; the state takes the item and closes the sheet before the
            // write is tried.
            QTest::keyClick(title, Qt::Key_Return);
            QVERIFY(!f.state->showingEditor()); // taken: the sheet closes at once
            f.state->waitForWrites();
        }
        f.settle();
        QVERIFY(f.state->error());
        QTRY_VERIFY(f.view->sheet()->dialog() && f.view->alert()->box());
        // The alert is parented to the reopened sheet, so it appears above it rather than behind.
        QCOMPARE(f.view->alert()->box()->parentWidget(), f.view->sheet()->dialog());
        auto* again =
            f.view->sheet()->dialog()->findChild<QLineEdit*>(QStringLiteral("titleField"));
        QVERIFY(again);
        // The sheet reopens with the text the user typed, so the failed item can be sent again.
        QCOMPARE(again->text(), QStringLiteral("写不进去"));
        // Nothing was added: the item count is still the sample's 8.
        QCOMPARE(f.state->items().size(), sampleDocument().items.size());
    }

    // The state announces every write, also of values nothing in the window shows or that
    // did not change: the views then keep what they built and the window is not repainted.
    void repaintsOnlyWhatShowsAChange_data() {
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("shown");
        for (AppSection section :
             {AppSection::calendar, AppSection::tasks, AppSection::anniversaries}) {
            const QString name = rawValue(section);
            QTest::addRow("%s: notification settings answer", qPrintable(name))
                << section << QStringLiteral("settings answer") << false;
            QTest::addRow("%s: the same search again", qPrintable(name))
                << section << QStringLiteral("same query") << false;
            QTest::addRow("%s: the same section again", qPrintable(name))
                << section << QStringLiteral("same section") << false;
            QTest::addRow("%s: day refreshed on the same day", qPrintable(name))
                << section << QStringLiteral("refresh day") << false;
            QTest::addRow("%s: editor closed again", qPrintable(name))
                << section << QStringLiteral("editor closed") << false;
            QTest::addRow("%s: an item marked important", qPrintable(name))
                << section << QStringLiteral("mark important") << true;
        }
        QTest::addRow("calendar: another day selected")
            << AppSection::calendar << QStringLiteral("select day") << true;
        QTest::addRow("tasks: a search typed")
            << AppSection::tasks << QStringLiteral("search") << true;
    }
    void repaintsOnlyWhatShowsAChange() {
        QFETCH(AppSection, section);
        QFETCH(QString, change);
        QFETCH(bool, shown);
        // holdSettingsAnswer so releasing the settings answer can happen while the paint counter
        // is running.
        ViewFixture f(sampleDocument(), true, std::chrono::seconds(3), true);
        f.state->setSection(section);
        f.show();
        // A blinking text cursor would repaint by itself.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        f.settle();

        // Created after settle, so the paints of showing the window are not counted.
        PaintCounter counter(f.view.get());
        if (change == QStringLiteral("settings answer")) {
            f.fixture.center->releaseSettingsAnswer();
            QTRY_VERIFY(f.state->notificationsEnabled());
        } else if (change == QStringLiteral("same query")) {
            f.state->setQuery(f.state->query());
        } else if (change == QStringLiteral("same section")) {
            f.state->setSection(f.state->section());
        } else if (change == QStringLiteral("refresh day")) {
            f.state->refreshDay();
        } else if (change == QStringLiteral("editor closed")) {
            f.state->setShowingEditor(false);
        } else if (change == QStringLiteral("mark important")) {
            // The open task due today shows in every one of these sections' counts or lists,
            // or in the calendar's agenda; the birthday today in the anniversaries list.
            const DayItem& item = f.state->items().at(section == AppSection::anniversaries ? 6 : 0);
            f.state->toggleImportant(item);
        } else if (change == QStringLiteral("select day")) {
            f.state->setSelectedDay(Day(2026, 12, 20));
        } else if (change == QStringLiteral("search")) {
            f.state->setQuery(QStringLiteral("房"));
        }
        f.settle();
        // A short wait, so an update the change scheduled has time to paint before counting.
        QTest::qWait(20);
        QCoreApplication::processEvents();
        if (shown)
            QVERIFY(counter.paints > 0);
        else
            QVERIFY2(counter.paints == 0, qPrintable(counter.painted.join(QLatin1Char(' '))));
    }

    void oneRefreshPerTurnUpdatesInPlace() {
        ViewFixture f;
        f.show();
        TintLabel* subtitle = f.view->topBar()->subtitle();
        SectionRow* tasks = f.view->sidebar()->row(AppSection::tasks);
        // A burst of writes: the widgets are the same objects afterwards.
        for (int i = 0; i < 50; ++i)
            f.state->setQuery(QString::number(i));
        f.state->setSection(AppSection::tasks);
        f.settle();
        // The same objects as before the burst, not rebuilt ones.
        QCOMPARE(f.view->topBar()->subtitle(), subtitle);
        QCOMPARE(f.view->sidebar()->row(AppSection::tasks), tasks);
        QCOMPARE(subtitle->text(), QStringLiteral("3 件待办"));
        // "49" shows that the last of the burst wins.
        QCOMPARE(f.view->topBar()->searchField()->lineEdit()->text(), QStringLiteral("49"));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot as a test. The
// moc include is required because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestContentView)
#include "tst_contentview.moc"
