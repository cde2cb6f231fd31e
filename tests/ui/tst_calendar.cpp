/*
 * Tests the calendar section end to end: CalendarView builds a CalendarContent on a ViewsFixture
 * with a fixed clock and zone, the tests drive it with mouse clicks, keys, accessibility actions
 * and AppState setters, and then read cells, grid geometry, header and agenda. Changes made
 * through AppState reach the widgets through observers, so each change is followed by
 * ViewsFixture::settle before anything is compared. Pure helpers such as monthCells, leadingBlanks
 * and the text functions are checked directly, without a view. Appearance is process-wide, so a
 * test that switches it switches it back.
 */
#include "support/ItemFactory.h"
#include "support/ViewsFixture.h"
#include "ui/calendar/CalendarContent.h"
#include "ui/calendar/DayAgenda.h"
#include "ui/calendar/DayCell.h"
#include "ui/calendar/DayTexts.h"
#include "ui/calendar/MonthCells.h"
#include "ui/calendar/MonthGrid.h"
#include "ui/calendar/MonthHeader.h"
#include "ui/lists/EmptyState.h"
#include "ui/lists/InkLabel.h"
#include "ui/lists/ItemListView.h"
#include "ui/lists/ItemRow.h"
#include "ui/lists/PlainButton.h"
#include "ui/style/Ink.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;
using namespace kelmo::ui;

// Registers Day and HolidayStatus with the meta-type system so they can serve as QTest data
// columns and be read back with QFETCH.
Q_DECLARE_METATYPE(kelmo::Day)
Q_DECLARE_METATYPE(kelmo::HolidayStatus)

namespace {

// A calendar view shown at the size of the main window's content area.
struct CalendarView {
    // An invalid default localNow makes the fixture fall back to 09:00 on 15 March 2025, so a bare
    // CalendarView opens on March 2025 with the 15th as today and as the selected day.
    explicit CalendarView(const QList<DayItem>& items = {}, const QDateTime& localNow = {})
        : views(items, localNow) {
        view = std::make_unique<CalendarContent>(*views.state);
        ViewsFixture::showAt(*view, QSize(955, 660));
    }
    AppState& state() const { return *views.state; }
    MonthGrid* grid() const { return view->grid(); }
    // Resolves the day number in whatever month the state currently displays, so after a month
    // change cell(23) names a cell of the new month.
    DayCell* cell(int day) const {
        const Day month = state().month();
        return grid()->cellFor(Day(month.year, month.month, day));
    }
    DayAgenda* agenda() const { return view->agenda(); }
    // Reads the order of the agenda list's items, whether or not rows have been built for them.
    QStringList agendaTitles() const {
        QStringList titles;
        for (const DayItem& item : agenda()->list()->items())
            titles << item.title;
        return titles;
    }

    // Declared before view, so it is destroyed after it: members are destroyed in reverse order,
    // and the view never outlives the state it observes.
    ViewsFixture views;
    std::unique_ptr<CalendarContent> view;
};

// A click where a person would click: on whatever `root` shows at `position`.
void clickAt(QWidget* root, const QPoint& position) {
    // childAt finds the deepest visible widget under the point, so the click goes to whatever
    // occupies that place now and a control that has moved is missed. scrollBarMovesNoControl
    // depends on this. If nothing is there, QVERIFY records the failure and returns without
    // clicking.
    QWidget* target = root->childAt(position);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(root, position));
}

// Returns false when the widget exposes no accessible interface, so a missing interface reads as
// not selected.
bool accessiblySelected(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face && face->state().selected;
}

} // namespace

class CalendarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test, so every view in this suite is drawn with the application look in
    // the light appearance.
    void initTestCase() { ViewsFixture::prepareApplication(); }

    // The layout is Monday-first, and blanks counts the weekdays before the 1st. 1 March 2025 is a
    // Saturday, so Monday to Friday give 5 blanks and 5 + 31 = 36 cells. 1 February 2024 is a
    // Thursday, so there are 3 blanks before 29 days.
    void monthCellsStartOnMonday_data() {
        QTest::addColumn<Day>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("days");
        QTest::newRow("starts on Monday") << Day(2025, 9, 1) << 0 << 30;
        QTest::newRow("starts on Saturday") << Day(2025, 3, 1) << 5 << 31;
        QTest::newRow("starts on Sunday") << Day(2025, 6, 1) << 6 << 30;
        QTest::newRow("leap February") << Day(2024, 2, 1) << 3 << 29;
        QTest::newRow("common February on Sunday") << Day(2026, 2, 1) << 6 << 28;
    }
    void monthCellsStartOnMonday() {
        QFETCH(Day, month);
        QFETCH(int, blanks);
        QFETCH(int, days);
        // Uses a New York calendar, while the views use Shanghai, and expects the same layout.
        // Blanks come first as empty optionals, then every day in order with none skipped.
        const auto cells = monthCells(month, Calendar(QTimeZone("America/New_York")));
        QCOMPARE(cells.size(), blanks + days);
        for (int i = 0; i < blanks; ++i)
            QVERIFY(!cells[i].has_value());
        for (int d = 1; d <= days; ++d)
            QCOMPARE(cells[blanks + d - 1], Day(month.year, month.month, d));
    }

    // Out-of-range years and a thirteenth month give no cells at all rather than a partial grid.
    void monthCellsOfAnImpossibleMonthAreEmpty_data() {
        QTest::addColumn<Day>("month");
        QTest::newRow("year 0") << Day(0, 3, 1);
        QTest::newRow("year 10000") << Day(10000, 1, 1);
        QTest::newRow("month 13") << Day(2025, 13, 1);
    }
    void monthCellsOfAnImpossibleMonthAreEmpty() {
        QFETCH(Day, month);
        QVERIFY(monthCells(month, Calendar(QTimeZone("Asia/Shanghai"))).isEmpty());
    }

    void leadingBlanksFollowTheWeekday() {
        // Sunday is 1 and Saturday 7 in the numbering the rule counts from.
        const int expected[] = {6, 0, 1, 2, 3, 4, 5};
        // Traced: Saturday is 7 and gets expected[6] = 5, the same five blanks as the March 2025
        // row above, while Monday, 2, gets 0.
        for (int weekday = 1; weekday <= 7; ++weekday)
            QCOMPARE(leadingBlanks(weekday), expected[weekday - 1]);
    }

    // Month titles keep a year of any width. The day texts drop leading zeros, while dottedDate
    // pads month and day to two digits.
    void texts() {
        const Calendar shanghai(QTimeZone("Asia/Shanghai"));
        QCOMPARE(monthTitle(Day(2025, 3, 1)), QStringLiteral("2025年 3月"));
        QCOMPARE(monthTitle(Day(12025, 11, 1)), QStringLiteral("12025年 11月"));
        QCOMPARE(monthDayText(Day(2025, 3, 15)), QStringLiteral("3月15日"));
        QCOMPARE(weekday(Day(2025, 3, 15), shanghai), QStringLiteral("星期六"));
        QCOMPARE(weekday(Day(2025, 3, 17), shanghai), QStringLiteral("星期一"));
        // 30 February does not exist, so weekday gives an empty string instead of a name.
        QCOMPARE(weekday(Day(2025, 2, 30), shanghai), QString());
        QCOMPARE(dayCellAccessibleName(Day(2025, 3, 15), true), QStringLiteral("3月15日 今天"));
        QCOMPARE(dayCellAccessibleName(Day(2025, 3, 5), false), QStringLiteral("3月5日"));
        QCOMPARE(dottedDate(Day(2025, 3, 8)), QStringLiteral("2025.03.08"));
    }

    // Cells fill seven equal columns, 43 high, or taller with the 农历 under the numbers.
    void gridShowsTheDisplayedMonth_data() {
        QTest::addColumn<bool>("lunar");
        QTest::newRow("without the 农历") << false;
        QTest::newRow("with the 农历") << true;
    }
    // The fixture's month is March 2025, which starts on a Saturday. The 1st and 2nd therefore sit
    // in the last two columns of the first row, and the 3rd opens the second row.
    void gridShowsTheDisplayedMonth() {
        QFETCH(bool, lunar);
        CalendarView calendar;
        calendar.state().setShowsLunarCalendar(lunar);
        ViewsFixture::settle();
        // Lunar cells use DayCell::heightFor(true), which the next line requires to exceed the
        // plain 43.
        const int height = lunar ? DayCell::heightFor(true) : 43;
        QVERIFY(!lunar || height > 43);
        QCOMPARE(calendar.view->header()->title()->text(), QStringLiteral("2025年 3月"));
        QCOMPARE(calendar.grid()->dayCells().size(), 31);
        QCOMPARE(calendar.grid()->cells().size(), 36); // five blanks before a Saturday
        DayCell* first = calendar.cell(1);             // Saturday
        DayCell* sunday = calendar.cell(2);
        DayCell* monday = calendar.cell(3);
        DayCell* eighth = calendar.cell(8);
        QCOMPARE(first->height(), height);
        QCOMPARE(sunday->geometry().top(), first->geometry().top());
        // Columns are 4 apart: the Sunday cell starts 4 past the Saturday cell's right edge.
        QCOMPARE(sunday->geometry().left(), first->geometry().right() + 1 + 4);
        // Rows are the cell height plus 6 apart.
        QCOMPARE(monday->geometry().top(), first->geometry().top() + height + 6);
        QCOMPARE(monday->geometry().left(), 0);
        QCOMPARE(eighth->geometry().left(), first->geometry().left());
        // Sunday's column ends exactly at the grid's width, so seven columns and six gaps fill it
        // with nothing left over.
        QCOMPARE(sunday->geometry().right() + 1, calendar.grid()->width());
        QCOMPARE(calendar.grid()->height(), calendar.grid()->sizeHint().height());
        // The grid is exactly as tall as its size hint and ends at the bottom of its last cell,
        // with no space below the final row.
        QCOMPARE(calendar.grid()->height(), calendar.cell(31)->geometry().bottom() + 1);
    }

    void cellRules() {
        CalendarView calendar;
        AppState& state = calendar.state();
        DayCell* today = calendar.cell(15);
        DayCell* plain = calendar.cell(16);

        // Today is selected at start: selected colours, bold number from being today.
        QVERIFY(today->isToday());
        QVERIFY(today->isSelectedDay());
        QCOMPARE(today->fillColor(), Ink::accent());
        QCOMPARE(today->numberColor(), Ink::page());
        // The name joins the date, 今天 for today and the cell's lunar line. The lunar line is
        // present because a fresh state has the lunar preference on, and the 16th below carries no
        // 今天.
        QCOMPARE(today->accessibleName(), QStringLiteral("3月15日 今天 十六"));
        QVERIFY(accessiblySelected(today));

        // An ordinary unselected day has no fill and uses the primary ink for its number.
        QCOMPARE(plain->fillColor(), QColor(Qt::transparent));
        QCOMPARE(plain->numberColor(), Ink::primary());
        QCOMPARE(plain->accessibleName(), QStringLiteral("3月16日 十七"));
        QVERIFY(!accessiblySelected(plain));

        // Selecting another day: today keeps its faint fill and accent number.
        QTest::mouseClick(plain, Qt::LeftButton);
        // The click changes AppState, and settle lets the cells observe the new selected day
        // before they are read.
        ViewsFixture::settle();
        QCOMPARE(state.selectedDay(), Day(2025, 3, 16));
        QVERIFY(plain->isSelectedDay());
        QVERIFY(accessiblySelected(plain));
        QVERIFY(!accessiblySelected(today));
        // Today, no longer selected, keeps an 8% accent fill and an accent number, so it stays
        // visible beside the selection.
        QCOMPARE(today->fillColor(), Ink::withOpacity(Ink::accent(), 0.08));
        QCOMPARE(today->numberColor(), Ink::accent());
        QCOMPARE(plain->fillColor(), Ink::accent());

        // The same rules in the dark appearance.
        setEffectiveAppearance(Appearance::dark);
        // These colours are compared straight after the switch with no settle, so the new
        // appearance takes effect without an event-loop turn.
        QCOMPARE(plain->fillColor(), Ink::variant(Ink::Role::accent, true));
        QCOMPARE(plain->numberColor(), Ink::variant(Ink::Role::page, true));
        // Appearance is global to the process, so it is put back to light before the next test
        // builds its view.
        setEffectiveAppearance(Appearance::light);
    }

    // The query set first shows that a click on a day leaves the search, the month and the section
    // as they were. Only the selected day and the agenda's heading lines change.
    void clickingADaySelectsItOnly() {
        CalendarView calendar;
        AppState& state = calendar.state();
        state.setQuery(QStringLiteral("牛奶"));
        ViewsFixture::settle();
        QTest::mouseClick(calendar.cell(3), Qt::LeftButton);
        ViewsFixture::settle();
        QCOMPARE(state.selectedDay(), Day(2025, 3, 3));
        QCOMPARE(state.month(), Day(2025, 3, 1));
        QCOMPARE(state.section(), AppSection::calendar);
        QCOMPARE(state.query(), QStringLiteral("牛奶"));
        QCOMPARE(calendar.agenda()->heading()->text(), QStringLiteral("3月3日"));
        QCOMPARE(calendar.agenda()->weekdayLine()->text(), QStringLiteral("星期一"));
    }

    // The document mixes kinds: a task dated in the month, a yearly birthday from 1960, an
    // anniversary that starts in 2030 and a completed task. The dots show which of them count in
    // March 2025.
    void dotsCountTheWholeDocument() {
        DayItem done = makeItem(ItemKind::task, QStringLiteral("已交的报告"), Day(2025, 3, 22));
        // A set completedAt marks the task done, so its day, the 22nd, gets no dot.
        done.completedAt = 760000000.0;
        CalendarView calendar({
            makeItem(ItemKind::task, QStringLiteral("买牛奶"), Day(2025, 3, 20)),
            makeItem(ItemKind::birthday, QStringLiteral("妈妈生日"), Day(1960, 3, 8)),
            makeItem(ItemKind::anniversary, QStringLiteral("搬家"), Day(2030, 3, 9)),
            done,
        });
        AppState& state = calendar.state();
        QVERIFY(calendar.cell(20)->hasDot());
        QVERIFY(calendar.cell(8)->hasDot());   // a yearly day on its anniversary
        QVERIFY(!calendar.cell(9)->hasDot());  // an anniversary that has not begun yet
        QVERIFY(!calendar.cell(22)->hasDot()); // only completed items
        // The 21st holds nothing until a task is saved for it below.
        QVERIFY(!calendar.cell(21)->hasDot());

        // A search left over from another section hides the item from the agenda only.
        state.setQuery(QStringLiteral("面包"));
        // No title matches 面包, so the agenda for the 20th falls back to its empty state. The
        // grid's dot on the 20th stays, because dots ignore the query.
        state.setSelectedDay(Day(2025, 3, 20));
        ViewsFixture::settle();
        QVERIFY(calendar.cell(20)->hasDot());
        QVERIFY(calendar.agenda()->showsEmptyState());
        QCOMPARE(calendar.agenda()->emptyState()->content().title,
                 QStringLiteral("这一天没有日程"));

        state.setQuery(QString());
        ViewsFixture::settle();
        // With the query cleared, the agenda lists the 20th's one task again.
        QVERIFY(!calendar.agenda()->showsEmptyState());
        QCOMPARE(calendar.agendaTitles(), QStringList{QStringLiteral("买牛奶")});
        // The dot takes the page colour on the selected day.
        QCOMPARE(calendar.cell(20)->dotColor(), Ink::page());
        // The 8th is not selected, so its dot keeps the accent colour while the selected 20th's
        // dot takes the page colour.
        QCOMPARE(calendar.cell(8)->dotColor(), Ink::accent());

        // A new item redraws the dots.
        state.save(makeItem(ItemKind::task, QStringLiteral("寄信"), Day(2025, 3, 21)));
        // The save goes through AppState; after settle the grid recounts its dots and the 21st
        // gets one.
        ViewsFixture::settle();
        QVERIFY(calendar.cell(21)->hasDot());
    }

    void agendaListsCompactRowsOfTheDay() {
        // The createdAt values 1000 and 500 differ, which fixes the order of the two tasks on the
        // same day. The task dated the 16th must stay out of today's agenda.
        DayItem important = makeItem(ItemKind::task, QStringLiteral("交房租"), fixtureToday, 1000);
        important.important = true;
        CalendarView calendar({
            makeItem(ItemKind::task, QStringLiteral("买牛奶"), fixtureToday, 500),
            important,
            makeItem(ItemKind::task, QStringLiteral("明天的事"), Day(2025, 3, 16)),
        });
        // 交房租, flagged important and created later, comes before 买牛奶.
        QCOMPARE(calendar.agendaTitles(),
                 (QStringList{QStringLiteral("交房租"), QStringLiteral("买牛奶")}));
        const QList<ItemRow*> rows = calendar.agenda()->list()->builtRows();
        QCOMPARE(rows.size(), 2);
        for (ItemRow* row : rows) {
            QVERIFY(row->compact());
            QVERIFY(row->isVisible());
            // Compact rows are 240 wide: 292 less 26 on each side.
            QCOMPARE(row->width(), 292 - 2 * 26);
        }
        QCOMPARE(calendar.agenda()->heading()->text(), QStringLiteral("3月15日"));
        QCOMPARE(calendar.agenda()->weekdayLine()->text(), QStringLiteral("星期六"));
    }

    // Twelve tasks on today overflow the agenda, so its list shows a vertical scroll bar.
    void agendaScrollBarLiesBesideTheRows() {
        QList<DayItem> items;
        for (int i = 0; i < 12; ++i)
            items << makeItem(ItemKind::task, QStringLiteral("第 %1 件").arg(i), fixtureToday,
                              100 + i);
        CalendarView calendar(items);
        ItemListView* list = calendar.agenda()->list();
        QScrollBar* bar = list->verticalScrollBar();
        QVERIFY(bar->isVisible());
        // This is the bar's left edge in agenda coordinates. Every row must end at or before it,
        // so the bar lies beside the rows and never over their right end.
        const int barLeft = bar->mapTo(calendar.agenda(), QPoint()).x();
        for (ItemRow* row : list->builtRows()) {
            QCOMPARE(row->width(), 292 - 2 * 26);
            // Each row starts 26 from the agenda's left edge and keeps the same 240 width it has
            // without a scroll bar.
            QCOMPARE(row->mapTo(calendar.agenda(), QPoint()).x(), 26);
            QVERIFY(row->mapTo(calendar.agenda(), QPoint(row->width(), 0)).x() <= barLeft);
        }
    }

    // 28 March holds no items, so the agenda shows its empty state.
    void emptyAgendaAddsATaskOnTheSelectedDay() {
        CalendarView calendar;
        AppState& state = calendar.state();
        state.setSelectedDay(Day(2025, 3, 28));
        ViewsFixture::settle();
        EmptyState* empty = calendar.agenda()->emptyState();
        QVERIFY(calendar.agenda()->showsEmptyState());
        QCOMPARE(empty->content(), agendaEmptyState());
        QCOMPARE(empty->content().symbol, QStringLiteral("calendar"));
        QCOMPARE(empty->actionButton()->text(), QStringLiteral("添加日程"));
        // The checks follow with no settle, so clicking the action button opens the editor at
        // once, with a new task already dated on the selected day.
        empty->actionButton()->click();
        QVERIFY(state.showingEditor());
        QCOMPARE(state.editing()->kind, ItemKind::task);
        QCOMPARE(state.editing()->day, Day(2025, 3, 28));
    }

    void monthButtons() {
        CalendarView calendar;
        AppState& state = calendar.state();
        MonthHeader* header = calendar.view->header();
        QCOMPARE(header->previousButton()->accessibleName(), QStringLiteral("上个月"));
        QCOMPARE(header->nextButton()->accessibleName(), QStringLiteral("下个月"));
        QCOMPARE(header->todayButton()->text(), QStringLiteral("今天"));
        QCOMPARE(header->previousButton()->size(), QSize(28, 28));

        // Starting on the 31st means the move to February, which has only 28 days, must bring the
        // selected day to 28 February.
        state.setSelectedDay(Day(2025, 3, 31));
        QTest::mouseClick(header->previousButton(), Qt::LeftButton);
        ViewsFixture::settle();
        QCOMPARE(header->title()->text(), QStringLiteral("2025年 2月"));
        QCOMPARE(state.selectedDay(), Day(2025, 2, 28));
        QCOMPARE(calendar.grid()->dayCells().size(), 28);
        QCOMPARE(calendar.agenda()->heading()->text(), QStringLiteral("2月28日"));
        // Today is not in February: no cell says so.
        for (DayCell* cell : calendar.grid()->dayCells())
            QVERIFY(!cell->accessibleName().contains(QStringLiteral("今天")));

        QTest::mouseClick(header->nextButton(), Qt::LeftButton);
        // Two clicks from February reach April.
        QTest::mouseClick(header->nextButton(), Qt::LeftButton);
        ViewsFixture::settle();
        QCOMPARE(header->title()->text(), QStringLiteral("2025年 4月"));

        // Switching to the tasks section first shows that the today button also brings the section
        // back to calendar, besides resetting the month and the selected day.
        state.setSection(AppSection::tasks);
        QTest::mouseClick(header->todayButton(), Qt::LeftButton);
        ViewsFixture::settle();
        QCOMPARE(state.month(), Day(2025, 3, 1));
        QCOMPARE(state.selectedDay(), fixtureToday);
        QCOMPARE(state.section(), AppSection::calendar);
    }

    // A scroll bar that appears (a six-week month, a shorter window) lies over the column's
    // edge: nothing in the column moves, so repeated clicks on a month button all land.
    void scrollBarMovesNoControl_data() {
        // Each row makes the scroll bar appear in a different way: by stepping to a six-week
        // month, or by making the window 120 shorter.
        QTest::addColumn<bool>("shorterWindow");
        QTest::newRow("six-week month") << false;
        QTest::newRow("shorter window") << true;
    }
    void scrollBarMovesNoControl() {
        QFETCH(bool, shorterWindow);
        // Three anniversaries fill the upcoming-days panel.
        CalendarView calendar(
            {makeItem(ItemKind::anniversary, QStringLiteral("结婚"), Day(2018, 4, 2)),
             makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1962, 4, 5)),
             makeItem(ItemKind::anniversary, QStringLiteral("搬家"), Day(2020, 4, 9))});
        AppState& state = calendar.state();
        MonthHeader* header = calendar.view->header();
        // findChild takes the first QScrollArea under the view; the column it scrolls is read
        // after the month change below.
        auto* scroll = calendar.view->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // February 2025 takes five weeks, March six. The view is just tall enough for five.
        state.moveMonth(-1);
        ViewsFixture::settle();
        QWidget* column = scroll->widget();
        QVERIFY(column->hasHeightForWidth());
        // Resizes the view to the column's height for the viewport's width, so February's five
        // weeks just fit and no scroll bar is shown yet.
        calendar.view->resize(955, column->heightForWidth(scroll->viewport()->width()));
        ViewsFixture::settle();
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        // Places are measured in the view's coordinates, so a shift anywhere between the view and
        // the widget changes them.
        const auto placeOf = [&](QWidget* widget) {
            return QRect(widget->mapTo(calendar.view.get(), QPoint()), widget->size());
        };
        const QRect previous = placeOf(header->previousButton());
        const QRect today = placeOf(header->todayButton());
        const QRect next = placeOf(header->nextButton());
        const QRect grid = placeOf(calendar.grid());

        // Shortening the view by 120 keeps February on screen. Otherwise, a click at the recorded
        // centre of the next button moves to March's six weeks. Either way the column becomes
        // taller than its viewport.
        if (shorterWindow)
            calendar.view->resize(955, calendar.view->height() - 120);
        else
            clickAt(calendar.view.get(), next.center());
        ViewsFixture::settle();
        QCOMPARE(state.month(), shorterWindow ? Day(2025, 2, 1) : Day(2025, 3, 1));
        // QTRY_VERIFY keeps processing events until the condition holds, since the bar may appear
        // only after further layout passes.
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        QCOMPARE(placeOf(header->previousButton()), previous);
        QCOMPARE(placeOf(header->todayButton()), today);
        QCOMPARE(placeOf(header->nextButton()), next);
        // The grid grows by a week, never narrower.
        QCOMPARE(placeOf(calendar.grid()).left(), grid.left());
        QCOMPARE(placeOf(calendar.grid()).width(), grid.width());

        // Months of five and six weeks alternate; every click at the same place counts.
        for (int i = 0; i < 4; ++i)
            clickAt(calendar.view.get(), next.center());
        ViewsFixture::settle();
        // Each of the four clicks at the recorded point counts only if the next button stayed
        // there. That takes February to June, or March to July.
        QCOMPARE(state.month(), shorterWindow ? Day(2025, 6, 1) : Day(2025, 7, 1));
    }

    void keyboardReachesTheDays() {
        // The window is activated and awaited so that it holds keyboard focus and the key clicks
        // below reach it.
        CalendarView calendar;
        AppState& state = calendar.state();
        calendar.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(calendar.view.get()));
        // Only the selected day is a Tab stop, right after the month buttons.
        calendar.view->header()->nextButton()->setFocus(Qt::TabFocusReason);
        // Focus starts on the next-month button, so a single Tab shows which control follows it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), calendar.cell(15));

        // Right moves the focus one day and Down one week, from the 16th to the 23rd.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), calendar.cell(16));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), calendar.cell(23));
        // Three Ups from the 23rd pass through the 16th and the 9th to reach the 2nd.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), calendar.cell(2));
        QCOMPARE(state.selectedDay(), fixtureToday); // moving the focus selects nothing

        // Space on the focused cell selects its day and leaves the focus where it is.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ViewsFixture::settle();
        QCOMPARE(state.selectedDay(), Day(2025, 3, 2));
        QCOMPARE(QApplication::focusWidget(), calendar.cell(2));

        // Past the month's first day: the month before, its day selected and focused.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Up from 2 March goes back one week to 23 February, so the state moves to February and
        // cell(23) now resolves in that month.
        ViewsFixture::settle();
        QCOMPARE(state.month(), Day(2025, 2, 1));
        QCOMPARE(state.selectedDay(), Day(2025, 2, 23));
        QCOMPARE(QApplication::focusWidget(), calendar.cell(23));
        // Down from 23 February is 2 March, which brings the month back to March.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ViewsFixture::settle();
        QCOMPARE(state.month(), Day(2025, 3, 1));
        QCOMPARE(QApplication::focusWidget(), calendar.cell(2));
        // The Tab stop has moved to the 2nd: its cell takes Tab focus, while today's cell, the
        // 15th, takes none.
        QCOMPARE(calendar.cell(2)->focusPolicy(), Qt::TabFocus);
        QCOMPARE(calendar.cell(15)->focusPolicy(), Qt::NoFocus);
    }

    // The second line under each number: festival, solar term, the month on its first day,
    // else the day; named after the cell's label; gone, with the Part's heights and names, when
    // the preference is off.
    void lunarLines() {
        // The birthday's 22 December falls on 冬至 in 2026, so cell 22 carries both a solar term and
        // a dot.
        const DayItem birthday =
            makeItem(ItemKind::birthday, QStringLiteral("外婆生日"), Day(1950, 12, 22));
        // Today is 17 December 2026, which is also the selected day at start.
        CalendarView calendar({birthday}, QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
        AppState& state = calendar.state();
        QCOMPARE(calendar.cell(17)->lunarLine().text, QStringLiteral("初九"));
        QCOMPARE(calendar.cell(17)->accessibleName(), QStringLiteral("12月17日 今天 初九"));
        QCOMPARE(calendar.cell(22)->accessibleName(), QStringLiteral("12月22日 冬至"));
        QVERIFY(calendar.cell(22)->lunarLine().isFestivalOrTerm);
        // The 9th shows the month name 冬月 instead of a day, and that is not counted as a festival
        // or a term.
        QCOMPARE(calendar.cell(9)->lunarLine().text, QStringLiteral("冬月"));
        QVERIFY(!calendar.cell(9)->lunarLine().isFestivalOrTerm);
        // A solar term in its own ink, other days in the 农历 line's ink.
        QVERIFY(calendar.cell(22)->lunarLine().isSolarTerm);
        QCOMPARE(calendar.cell(22)->lunarColor(), Ink::solarTerm());
        QCOMPARE(calendar.cell(18)->lunarColor(), Ink::lunarText());
        // Selected and today colour both lines.
        QCOMPARE(calendar.cell(17)->lunarColor(), Ink::page());
        QVERIFY(calendar.cell(22)->hasDot());
        // The agenda's lunar line, 农历 followed by month and day, is shown for the selected day.
        QCOMPARE(calendar.agenda()->lunarLine()->text(), QStringLiteral("农历冬月初九"));
        QVERIFY(calendar.agenda()->lunarLine()->isVisibleTo(calendar.agenda()));
        state.setSelectedDay(Day(2026, 12, 22));
        ViewsFixture::settle();
        // Once the 22nd is selected, today's cell 17 falls back to the accent colour, and the
        // agenda line gains the term after the lunar date.
        QCOMPARE(calendar.cell(17)->lunarColor(), Ink::accent());
        QCOMPARE(calendar.agenda()->lunarLine()->text(), QStringLiteral("农历冬月十四 冬至"));

        // Recorded before the lunar line is turned off, to show that the grid then shrinks.
        const int lunarGridHeight = calendar.grid()->height();
        state.setShowsLunarCalendar(false);
        ViewsFixture::settle();
        QCOMPARE(calendar.cell(17)->lunarLine().text, QString());
        QCOMPARE(calendar.cell(17)->accessibleName(), QStringLiteral("12月17日 今天"));
        QCOMPARE(calendar.cell(22)->accessibleName(), QStringLiteral("12月22日"));
        // Cells drop back to the plain 43 height.
        QCOMPARE(calendar.cell(22)->height(), 43);
        QVERIFY(calendar.grid()->height() < lunarGridHeight);
        QVERIFY(!calendar.agenda()->lunarLine()->isVisibleTo(calendar.agenda()));
    }

    // Days off and worked weekend days of the holiday arrangement: a corner mark, the end of the
    // cell's name and a line of the agenda.
    void holidayMarks_data() {
        // Each row gives the day, whether the lunar line is on, the expected status and accessible
        // name, and the agenda's holiday line, which is empty for ordinary days.
        QTest::addColumn<Day>("day");
        QTest::addColumn<bool>("lunar");
        QTest::addColumn<HolidayStatus>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("agendaLine");
        const auto off = HolidayStatus::dayOff;
        const auto work = HolidayStatus::workday;
        // With lunar on, the name carries the day's label, such as 除夕, before the mark. With it
        // off, only 休 or 班 is appended.
        QTest::newRow("除夕") << Day(2027, 2, 5) << true << off << "2月5日 除夕 休"
                              << "春节假期 · 休";
        QTest::newRow("班 on a Sunday") << Day(2027, 2, 14) << false << work << "2月14日 班"
                                        << "调休上班";
        QTest::newRow("班 and 情人节") << Day(2027, 2, 14) << true << work << "2月14日 情人节 班"
                                       << "调休上班";
        QTest::newRow("班 in January") << Day(2027, 1, 31) << false << work << "1月31日 班"
                                       << "调休上班";
        QTest::newRow("ordinary weekday")
            << Day(2027, 2, 15) << false << HolidayStatus::ordinary << "2月15日"
            << "";
        QTest::newRow("国庆节") << Day(2027, 10, 1) << true << off << "10月1日 国庆节 休"
                                << "国庆节假期 · 休";
        // 2020 has both festivals on 1 October, so the name lists both labels and the agenda line
        // joins them.
        QTest::newRow("every label")
            << Day(2020, 10, 1) << true << off << "10月1日 中秋节 国庆节 休"
            << "国庆节、中秋节假期 · 休";
        // 2035 has no arrangement, so the day is ordinary and the agenda line stays empty.
        QTest::newRow("a year with no arrangement")
            << Day(2035, 10, 1) << false << HolidayStatus::ordinary << "10月1日"
            << "";
    }
    void holidayMarks() {
        QFETCH(Day, day);
        QFETCH(bool, lunar);
        QFETCH(HolidayStatus, status);
        QFETCH(QString, name);
        QFETCH(QString, agendaLine);
        // The clock is set to the 28th of the row's month, so the displayed month holds the tested
        // day and today is a different day.
        CalendarView calendar({}, QDateTime(QDate(int(day.year), int(day.month), 28), QTime(9, 0)));
        AppState& state = calendar.state();
        state.setShowsLunarCalendar(lunar);
        ViewsFixture::settle();
        DayCell* cell = calendar.cell(int(day.day));
        QVERIFY(cell);
        QCOMPARE(cell->holiday(), status);
        QCOMPARE(cell->accessibleName(), name);
        // The corner mark is accent for a day off, secondary for a worked day and transparent
        // otherwise.
        const QColor expected = status == HolidayStatus::dayOff    ? Ink::accent()
                                : status == HolidayStatus::workday ? Ink::secondary()
                                                                   : QColor(Qt::transparent);
        QCOMPARE(cell->holidayColor(), expected);
        state.setSelectedDay(day);
        ViewsFixture::settle();
        QCOMPARE(calendar.agenda()->holidayLine()->text(), agendaLine);
        QCOMPARE(calendar.agenda()->holidayLine()->isVisibleTo(calendar.agenda()),
                 !agendaLine.isEmpty());
        // Once the day is selected, its mark takes the page colour like the rest of the selected
        // cell.
        if (status != HolidayStatus::ordinary)
            QCOMPARE(cell->holidayColor(), Ink::page());

        // Turning holidays off clears the status, the trailing 休 or 班 and the agenda line.
        state.setShowsHolidays(false);
        ViewsFixture::settle();
        QCOMPARE(cell->holiday(), HolidayStatus::ordinary);
        QVERIFY(!cell->accessibleName().endsWith(QStringLiteral(" 休")));
        QVERIFY(!cell->accessibleName().endsWith(QStringLiteral(" 班")));
        QVERIFY(!calendar.agenda()->holidayLine()->isVisibleTo(calendar.agenda()));
    }

    // An arrangement read from a file takes the place of the built-in one at once.
    void aKeptYearChangesTheGrid() {
        // The clock is set to 1 February 2027, so the grid shows February, where the built-in
        // arrangement has the 5th off.
        CalendarView calendar({}, QDateTime(QDate(2027, 2, 1), QTime(9, 0)));
        QCOMPARE(calendar.cell(5)->holiday(), HolidayStatus::dayOff);
        // The kept year lists only 15 February, off, labelled 春节. The 5th and the worked 14th from
        // the built-in data therefore go back to ordinary.
        const HolidayYear year{2027, {}, {{Day(2027, 2, 15), HolidayStatus::dayOff, "春节"}}};
        QVERIFY(calendar.state().keepHolidayYear(year, "{}"));
        ViewsFixture::settle();
        QCOMPARE(calendar.cell(5)->holiday(), HolidayStatus::ordinary);
        QCOMPARE(calendar.cell(14)->holiday(), HolidayStatus::ordinary);
        QCOMPARE(calendar.cell(15)->holiday(), HolidayStatus::dayOff);
        // The name gets 初十 because the lunar line is on by default, and 休 from the kept year.
        QCOMPARE(calendar.cell(15)->accessibleName(), QStringLiteral("2月15日 初十 休"));
    }

    // The agenda's narrow rows have no room for a lunar item's two dates beside a long
    // countdown: the countdown stays whole and the lunar date alone is shown.
    void agendaRowKeepsTheCountdownWhole() {
        // 冬月初九, as 2026-12-17 is.
        DayItem birthday = makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1962, 12, 5));
        birthday.calendar = CalendarSystem::chinese;
        // Today is 2 January 2026, so 17 December 2026 is 349 days away: day 351 of the year minus
        // day 2.
        CalendarView calendar({birthday}, QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
        calendar.state().setSelectedDay(Day(2026, 12, 17));
        ViewsFixture::settle();
        const QList<ItemRow*> rows = calendar.agenda()->list()->builtRows();
        QCOMPARE(rows.size(), 1);
        // The label's full text holds both the lunar date and the dotted date, but only the lunar
        // part is drawn, so the countdown keeps all its text.
        QCOMPARE(rows.first()->dateLabel()->text(), QStringLiteral("农历冬月初九 2026.12.17"));
        QCOMPARE(rows.first()->dateLabel()->shownText(), QStringLiteral("农历冬月初九"));
        QCOMPARE(rows.first()->countdownLabel()->shownText(), QStringLiteral("还有 349 天"));
    }

    // A lunar birthday's dot follows the lunar calendar: 冬月二十 falls twice in 2021.
    void lunarItemsMarkTheirLunarDays() {
        DayItem birthday = makeItem(ItemKind::birthday, QStringLiteral("冬月"), Day(2021, 1, 3));
        birthday.calendar = CalendarSystem::chinese;
        // Today is 10 January 2021, so the grid opens on January, where the birthday's lunar day
        // falls on the 3rd.
        CalendarView calendar({birthday}, QDateTime(QDate(2021, 1, 10), QTime(9, 0)));
        QVERIFY(calendar.cell(3)->hasDot());
        // Eleven months on is December 2021, with 31 cells. The same lunar day falls on the 23rd
        // there, and nothing marks the 3rd.
        calendar.state().moveMonth(11);
        ViewsFixture::settle();
        QVERIFY(calendar.cell(23)->hasDot());
        QVERIFY(!calendar.cell(3)->hasDot());
        QCOMPARE(calendar.grid()->dayCells().size(), 31);
    }

    void accessibleDayCellCanBePressed() {
        CalendarView calendar;
        // Looks up the cell for 9 March 2025 through accessibility, as an assistive tool would.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(calendar.cell(9));
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        // The accessible name carries the lunar line 初十 because the preference is on by default.
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("3月9日 初十"));
        QVERIFY(face->state().selectable);
        QVERIFY(face->state().focusable);
        QVERIFY(face->actionInterface());
        // The press action works like a click: after settle the 9th is selected and the interface
        // reports it as selected.
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ViewsFixture::settle();
        QCOMPARE(calendar.state().selectedDay(), Day(2025, 3, 9));
        QVERIFY(face->state().selected);
    }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because CalendarTest
// declares Q_OBJECT in this file.
QTEST_MAIN(CalendarTest)
#include "tst_calendar.moc"
