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
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;
using namespace kelmo::ui;

Q_DECLARE_METATYPE(kelmo::Day)

namespace {

// A calendar view shown at the size of the main window's content area.
struct CalendarView {
    explicit CalendarView(const QList<DayItem>& items = {}) : views(items) {
        view = std::make_unique<CalendarContent>(*views.state);
        ViewsFixture::showAt(*view, QSize(955, 660));
    }
    AppState& state() const { return *views.state; }
    MonthGrid* grid() const { return view->grid(); }
    DayCell* cell(int day) const {
        const Day month = state().month();
        return grid()->cellFor(Day(month.year, month.month, day));
    }
    DayAgenda* agenda() const { return view->agenda(); }
    QStringList agendaTitles() const {
        QStringList titles;
        for (const DayItem& item : agenda()->list()->items())
            titles << item.title;
        return titles;
    }

    ViewsFixture views;
    std::unique_ptr<CalendarContent> view;
};

bool accessiblySelected(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face && face->state().selected;
}

} // namespace

class CalendarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ViewsFixture::prepareApplication(); }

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
        const auto cells = monthCells(month, Calendar(QTimeZone("America/New_York")));
        QCOMPARE(cells.size(), blanks + days);
        for (int i = 0; i < blanks; ++i)
            QVERIFY(!cells[i].has_value());
        for (int d = 1; d <= days; ++d)
            QCOMPARE(cells[blanks + d - 1], Day(month.year, month.month, d));
    }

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
        for (int weekday = 1; weekday <= 7; ++weekday)
            QCOMPARE(leadingBlanks(weekday), expected[weekday - 1]);
    }

    void texts() {
        const Calendar shanghai(QTimeZone("Asia/Shanghai"));
        QCOMPARE(monthTitle(Day(2025, 3, 1)), QStringLiteral("2025年 3月"));
        QCOMPARE(monthTitle(Day(12025, 11, 1)), QStringLiteral("12025年 11月"));
        QCOMPARE(monthDayText(Day(2025, 3, 15)), QStringLiteral("3月15日"));
        QCOMPARE(weekday(Day(2025, 3, 15), shanghai), QStringLiteral("星期六"));
        QCOMPARE(weekday(Day(2025, 3, 17), shanghai), QStringLiteral("星期一"));
        QCOMPARE(weekday(Day(2025, 2, 30), shanghai), QString());
        QCOMPARE(dayCellAccessibleName(Day(2025, 3, 15), true), QStringLiteral("3月15日 今天"));
        QCOMPARE(dayCellAccessibleName(Day(2025, 3, 5), false), QStringLiteral("3月5日"));
        QCOMPARE(dottedDate(Day(2025, 3, 8)), QStringLiteral("2025.03.08"));
    }

    void gridShowsTheDisplayedMonth() {
        CalendarView calendar;
        QCOMPARE(calendar.view->header()->title()->text(), QStringLiteral("2025年 3月"));
        QCOMPARE(calendar.grid()->dayCells().size(), 31);
        QCOMPARE(calendar.grid()->cells().size(), 36); // five blanks before a Saturday
        // Cells fill seven equal columns, 43 high.
        DayCell* first = calendar.cell(1); // Saturday
        DayCell* sunday = calendar.cell(2);
        DayCell* monday = calendar.cell(3);
        DayCell* eighth = calendar.cell(8);
        QCOMPARE(first->height(), 43);
        QCOMPARE(sunday->geometry().top(), first->geometry().top());
        QCOMPARE(sunday->geometry().left(), first->geometry().right() + 1 + 4);
        QCOMPARE(monday->geometry().top(), first->geometry().top() + 43 + 6);
        QCOMPARE(monday->geometry().left(), 0);
        QCOMPARE(eighth->geometry().left(), first->geometry().left());
        QCOMPARE(sunday->geometry().right() + 1, calendar.grid()->width());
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
        QCOMPARE(today->accessibleName(), QStringLiteral("3月15日 今天"));
        QVERIFY(accessiblySelected(today));

        QCOMPARE(plain->fillColor(), QColor(Qt::transparent));
        QCOMPARE(plain->numberColor(), Ink::primary());
        QCOMPARE(plain->accessibleName(), QStringLiteral("3月16日"));
        QVERIFY(!accessiblySelected(plain));

        // Selecting another day: today keeps its faint fill and accent number.
        QTest::mouseClick(plain, Qt::LeftButton);
        ViewsFixture::settle();
        QCOMPARE(state.selectedDay(), Day(2025, 3, 16));
        QVERIFY(plain->isSelectedDay());
        QVERIFY(accessiblySelected(plain));
        QVERIFY(!accessiblySelected(today));
        QCOMPARE(today->fillColor(), Ink::withOpacity(Ink::accent(), 0.08));
        QCOMPARE(today->numberColor(), Ink::accent());
        QCOMPARE(plain->fillColor(), Ink::accent());

        // The same rules in the dark appearance.
        setEffectiveAppearance(Appearance::dark);
        QCOMPARE(plain->fillColor(), Ink::variant(Ink::Role::accent, true));
        QCOMPARE(plain->numberColor(), Ink::variant(Ink::Role::page, true));
        setEffectiveAppearance(Appearance::light);
    }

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

    void dotsCountTheWholeDocument() {
        DayItem done = makeItem(ItemKind::task, QStringLiteral("已交的报告"), Day(2025, 3, 22));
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
        QVERIFY(!calendar.cell(21)->hasDot());

        // A search left over from another section hides the item from the agenda only.
        state.setQuery(QStringLiteral("面包"));
        state.setSelectedDay(Day(2025, 3, 20));
        ViewsFixture::settle();
        QVERIFY(calendar.cell(20)->hasDot());
        QVERIFY(calendar.agenda()->showsEmptyState());
        QCOMPARE(calendar.agenda()->emptyState()->content().title,
                 QStringLiteral("这一天没有日程"));

        state.setQuery(QString());
        ViewsFixture::settle();
        QVERIFY(!calendar.agenda()->showsEmptyState());
        QCOMPARE(calendar.agendaTitles(), QStringList{QStringLiteral("买牛奶")});
        // The dot takes the page colour on the selected day.
        QCOMPARE(calendar.cell(20)->dotColor(), Ink::page());
        QCOMPARE(calendar.cell(8)->dotColor(), Ink::accent());

        // A new item redraws the dots.
        state.save(makeItem(ItemKind::task, QStringLiteral("寄信"), Day(2025, 3, 21)));
        ViewsFixture::settle();
        QVERIFY(calendar.cell(21)->hasDot());
    }

    void agendaListsCompactRowsOfTheDay() {
        DayItem important = makeItem(ItemKind::task, QStringLiteral("交房租"), kToday, 1000);
        important.important = true;
        CalendarView calendar({
            makeItem(ItemKind::task, QStringLiteral("买牛奶"), kToday, 500),
            important,
            makeItem(ItemKind::task, QStringLiteral("明天的事"), Day(2025, 3, 16)),
        });
        QCOMPARE(calendar.agendaTitles(),
                 (QStringList{QStringLiteral("交房租"), QStringLiteral("买牛奶")}));
        const QList<ItemRow*> rows = calendar.agenda()->list()->builtRows();
        QCOMPARE(rows.size(), 2);
        for (ItemRow* row : rows) {
            QVERIFY(row->compact());
            QVERIFY(row->isVisible());
            QCOMPARE(row->width(), 292 - 2 * 26);
        }
        QCOMPARE(calendar.agenda()->heading()->text(), QStringLiteral("3月15日"));
        QCOMPARE(calendar.agenda()->weekdayLine()->text(), QStringLiteral("星期六"));
    }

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
        QTest::mouseClick(header->nextButton(), Qt::LeftButton);
        ViewsFixture::settle();
        QCOMPARE(header->title()->text(), QStringLiteral("2025年 4月"));

        state.setSection(AppSection::tasks);
        QTest::mouseClick(header->todayButton(), Qt::LeftButton);
        ViewsFixture::settle();
        QCOMPARE(state.month(), Day(2025, 3, 1));
        QCOMPARE(state.selectedDay(), kToday);
        QCOMPARE(state.section(), AppSection::calendar);
    }

    void keyboardReachesTheDays() {
        CalendarView calendar;
        AppState& state = calendar.state();
        calendar.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(calendar.view.get()));
        // Only the selected day is a Tab stop, right after the month buttons.
        calendar.view->header()->nextButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), calendar.cell(15));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), calendar.cell(16));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), calendar.cell(23));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), calendar.cell(2));
        // Nothing before the first of the month.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), calendar.cell(2));
        QCOMPARE(state.selectedDay(), kToday); // moving the focus selects nothing

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ViewsFixture::settle();
        QCOMPARE(state.selectedDay(), Day(2025, 3, 2));
        QCOMPARE(QApplication::focusWidget(), calendar.cell(2));
        QCOMPARE(calendar.cell(2)->focusPolicy(), Qt::TabFocus);
        QCOMPARE(calendar.cell(15)->focusPolicy(), Qt::NoFocus);
    }

    void accessibleDayCellCanBePressed() {
        CalendarView calendar;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(calendar.cell(9));
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("3月9日"));
        QVERIFY(face->state().selectable);
        QVERIFY(face->state().focusable);
        QVERIFY(face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ViewsFixture::settle();
        QCOMPARE(calendar.state().selectedDay(), Day(2025, 3, 9));
        QVERIFY(face->state().selected);
    }
};

QTEST_MAIN(CalendarTest)
#include "tst_calendar.moc"
