/*
 * Tests how upcoming birthdays and anniversaries are chosen and shown. It checks the countdown
 * phrase, the upcomingDays selection and the NextDaysPanel inside CalendarContent. Every date is
 * read in the Asia/Shanghai zone, and the countdown rows show fixtureToday is 15 March 2025.
 * Seeded random item lists are compared against sortedThenTaken, which sorts everything and takes
 * the front, so a partial selection must match a full stable sort. Panel tests build a
 * ViewsFixture, show CalendarContent, and read the entries. After saving a change they call
 * ViewsFixture::settle before reading the entries again.
 */
#include "model/DayLogic.h"
#include "support/ItemFactory.h"
#include "support/ViewsFixture.h"
#include "ui/calendar/CalendarContent.h"
#include "ui/calendar/Countdown.h"
#include "ui/calendar/NextDaysPanel.h"
#include "ui/calendar/UpcomingDays.h"
#include "ui/calendar/UpcomingEntry.h"
#include "ui/lists/InkLabel.h"
#include "ui/lists/PlainButton.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <vector>

using namespace kelmo;
using namespace kelmo::test;
using namespace kelmo::ui;

// Registers Day with the meta-type system, so QTest::addColumn<Day> and QFETCH can carry it in
// data-driven rows.
Q_DECLARE_METATYPE(kelmo::Day)

namespace {

// One fixed zone for every expectation in this file, so the results do not depend on the zone of
// the machine running the tests.
const Calendar shanghai() {
    return Calendar(QTimeZone("Asia/Shanghai"));
}

// Keeps the order of the list, so comparing these titles checks both which days were chosen and
// their order.
QStringList titlesOf(const QList<UpcomingDay>& days) {
    QStringList titles;
    for (const UpcomingDay& day : days)
        titles << day.item.title;
    return titles;
}

// Any set `completedAt` makes the item count as completed, which takes it out of the upcoming
// days.
DayItem completed(DayItem item) {
    item.completedAt = 760000000.0;
    return item;
}

// `count` items of every kind, open and completed, Gregorian and lunar, with and without a
// day (only tasks go without one where the items are to be stored), crowded onto a few days
// of the year so that many next occurrences tie.
QList<DayItem> crowdedItems(quint32 seed, int count, bool storable = false) {
    // A fixed seed gives the same items on every run, so a failing row can be reproduced.
    QRandomGenerator random(seed);
    const std::pair<int, int> monthDays[] = {{3, 15},  {3, 16}, {3, 20}, {2, 29},
                                             {12, 31}, {1, 1},  {8, 15}};
    QList<DayItem> items;
    for (int i = 0; i < count; ++i) {
        // Each item takes the next draws in turn, so the whole list follows from the seed and
        // count.
        const ItemKind kind = allItemKinds[random.bounded(3)];
        std::optional<Day> day;
        // Roughly one item in ten gets no day. With `storable`, birthdays and anniversaries always
        // get one.
        if (random.bounded(10) != 0 || (storable && kind != ItemKind::task)) {
            const auto [month, dayOfMonth] = monthDays[random.bounded(int(std::size(monthDays)))];
            // Leap years only for 29 February, so that every day is a real date.
            const int year = month == 2 ? 1996 + 4 * random.bounded(8)
                                        : (random.bounded(2) ? 1996 + random.bounded(30) : 2024);
            day = Day(year, month, dayOfMonth);
        }
        DayItem item = makeItem(kind, QStringLiteral("条目 %1").arg(i), day,
                                700000000.0 + random.bounded(1000));
        // About one item in six is made lunar and one in five completed. Both are drawn
        // independently of the kind.
        if (random.bounded(6) == 0)
            item.calendar = CalendarSystem::chinese;
        if (random.bounded(5) == 0)
            item = completed(item);
        items << item;
    }
    return items;
}

// What the panel shows by its rule, sorting them all: the open birthdays and anniversaries by
// next occurrence (today for none), a stable sort, the first `limit`.
QStringList sortedThenTaken(const QList<DayItem>& items, const Day& today, int limit) {
    // Pairs the title with its sort key. The key is the next occurrence, or today when there is
    // none.
    struct Keyed {
        Day key;
        QString title;
    };
    std::vector<Keyed> all;
    for (const DayItem& item : items) {
        if (item.kind == ItemKind::task || item.isCompleted())
            continue;
        all.push_back(
            {DayLogic::nextOccurrence(item, today, shanghai()).value_or(today), item.title});
    }
    // The stable sort keeps input order among equal days. The tie tests rely on this.
    std::stable_sort(all.begin(), all.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    QStringList titles;
    for (const Keyed& keyed : all) {
        // The size is checked before appending, so a limit of 0 returns an empty list, and a limit
        // above the count returns every open yearly item.
        if (titles.size() == limit)
            break;
        titles << keyed.title;
    }
    return titles;
}

} // namespace

class NextDaysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ViewsFixture::prepareApplication(); }

    // Each row pairs a target day with the phrase expected when today is fixtureToday. The last
    // row expects an invalid date to read as today.
    void countdownPhrase_data() {
        QTest::addColumn<Day>("day");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("today") << fixtureToday << QStringLiteral("今天");
        QTest::newRow("tomorrow") << Day(2025, 3, 16) << QStringLiteral("明天");
        QTest::newRow("in two days") << Day(2025, 3, 17) << QStringLiteral("还有 2 天");
        // 15 March 2025 to 15 March 2026 is 365 days, because no 29 February lies between them.
        QTest::newRow("across the year") << Day(2026, 3, 15) << QStringLiteral("还有 365 天");
        QTest::newRow("yesterday") << Day(2025, 3, 14) << QStringLiteral("逾期 1 天");
        QTest::newRow("three days late") << Day(2025, 3, 12) << QStringLiteral("逾期 3 天");
        QTest::newRow("not a real date") << Day(2025, 2, 30) << QStringLiteral("今天");
    }
    void countdownPhrase() {
        QFETCH(Day, day);
        QFETCH(QString, phrase);
        QCOMPARE(countdown(day, fixtureToday, shanghai()), phrase);
    }

    void countdownAcrossADaylightSavingChange() {
        // New York moves its clocks on 9 March 2025; whole days still count from noon.
        const Calendar newYork(QTimeZone("America/New_York"));
        QCOMPARE(countdown(Day(2025, 3, 10), Day(2025, 3, 8), newYork),
                 QStringLiteral("还有 2 天"));
        // The November pair spans the change back from daylight time, where one day is 25 hours
        // long. The expected count is still 2.
        QCOMPARE(countdown(Day(2025, 11, 3), Day(2025, 11, 1), newYork),
                 QStringLiteral("还有 2 天"));
    }

    // With today on 15 March 2025, the task and the completed birthday drop out. The remaining
    // days fall on 15 March (today), 16 and 20 March 2025, 1 January 2026, and 8 March 2026, the
    // last because 8 March has already passed this year. The default limit takes the first three.
    void choosesTheThreeNearestOpenYearlyDays() {
        const QList<DayItem> items{
            makeItem(ItemKind::task, QStringLiteral("今天的小事"), fixtureToday),
            makeItem(ItemKind::birthday, QStringLiteral("去年三月八日"), Day(1990, 3, 8)),
            makeItem(ItemKind::anniversary, QStringLiteral("明年才开始"), Day(2026, 1, 1)),
            completed(makeItem(ItemKind::birthday, QStringLiteral("已完成的生日"), fixtureToday)),
            makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1960, 3, 20)),
            makeItem(ItemKind::anniversary, QStringLiteral("结婚"), Day(2015, 3, 16)),
            makeItem(ItemKind::birthday, QStringLiteral("今天生日"), Day(2000, 3, 15)),
        };
        const QList<UpcomingDay> chosen = upcomingDays(items, fixtureToday, shanghai());
        QCOMPARE(titlesOf(chosen), (QStringList{QStringLiteral("今天生日"), QStringLiteral("结婚"),
                                                QStringLiteral("妈妈")}));
        QCOMPARE(chosen[0].next, fixtureToday);
        QCOMPARE(chosen[1].next, Day(2025, 3, 16));

        // With all of them: the future anniversary counts down to its first day, the day
        // that passed this year comes back next year.
        const QList<UpcomingDay> all = upcomingDays(items, fixtureToday, shanghai(), 10);
        QCOMPARE(titlesOf(all).mid(3),
                 (QStringList{QStringLiteral("明年才开始"), QStringLiteral("去年三月八日")}));
        QCOMPARE(all[3].next, Day(2026, 1, 1));
        QCOMPARE(all[4].next, Day(2026, 3, 8));
    }

    // All three fall on 1 April. The expected order is the list order, even though the fourth
    // makeItem values are 900, 100 and 500, so that value does not break ties.
    void sameDayKeepsStoredOrder() {
        const QList<DayItem> items{
            makeItem(ItemKind::anniversary, QStringLiteral("第二"), Day(2020, 4, 1), 900),
            makeItem(ItemKind::anniversary, QStringLiteral("第一"), Day(2010, 4, 1), 100),
            makeItem(ItemKind::birthday, QStringLiteral("第三"), Day(1999, 4, 1), 500),
        };
        QCOMPARE(
            titlesOf(upcomingDays(items, fixtureToday, shanghai())),
            (QStringList{QStringLiteral("第二"), QStringLiteral("第一"), QStringLiteral("第三")}));
    }

    // The entries are those a stable sort of all of them would put first, also when ties
    // fall across the last place, with items without a next occurrence, lunar ones, tasks
    // and completed items among them.
    void choosesWhatSortingThemAllWouldChoose_data() {
        // Four seeds times three todays gives twelve rows. 28 February 2024 is the day before a
        // leap day, and on 31 December 2025 the 1 January items come round the next day.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<Day>("today");
        for (quint32 seed = 1; seed <= 4; ++seed) {
            for (const Day& today : {fixtureToday, Day(2024, 2, 28), Day(2025, 12, 31)})
                QTest::addRow("seed %u, today %s", seed, qPrintable(today.key())) << seed << today;
        }
    }
    void choosesWhatSortingThemAllWouldChoose() {
        QFETCH(quint32, seed);
        QFETCH(Day, today);
        const QList<DayItem> items = crowdedItems(seed, 300);
        // A limit of 0 expects nothing and 1000 expects everything, with 1, 3 and 10 in between.
        // Ties in the crowded days often fall across the cut.
        for (int limit : {0, 1, 3, 10, 1000}) {
            QCOMPARE(titlesOf(upcomingDays(items, today, shanghai(), limit)),
                     sortedThenTaken(items, today, limit));
        }
    }

    // The same three in the window, and again after the first of them is done with.
    void panelShowsWhatSortingThemAllWouldChoose() {
        // `storable` keeps a day on every birthday and anniversary, so the state accepts all of
        // them.
        const QList<DayItem> items = crowdedItems(7, 300, true);
        ViewsFixture views(items);
        CalendarContent view(*views.state);
        ViewsFixture::showAt(view, QSize(955, 660));
        const auto shown = [&view] {
            QStringList titles;
            for (const UpcomingEntry* entry : view.nextDays()->entries())
                titles << entry->item().title;
            return titles;
        };
        // Compares against the items as the state holds them, so the reference sort sees the same
        // order the panel does.
        QCOMPARE(shown(), sortedThenTaken(views.state->items(), fixtureToday, 3));

        // Completes the first shown entry and saves it. After settling, the panel must drop that
        // entry and take the next one from the full sort.
        DayItem first = view.nextDays()->entries().first()->item();
        first.completedAt = 760000000.0;
        QVERIFY(views.state->save(first));
        ViewsFixture::settle();
        QCOMPARE(shown(), sortedThenTaken(views.state->items(), fixtureToday, 3));
        QVERIFY(!shown().contains(first.title));
    }

    void leapDayBirthdayInACommonYear() {
        const QList<DayItem> items{
            makeItem(ItemKind::birthday, QStringLiteral("闰日"), Day(2000, 2, 29))};
        // 29 February 2000 counts down to 28 February in 2025 and 2026, which are common years,
        // and to 29 February in 2028, a leap year.
        const QList<UpcomingDay> chosen = upcomingDays(items, Day(2025, 2, 1), shanghai());
        QCOMPARE(chosen.first().next, Day(2025, 2, 28));
        QCOMPARE(upcomingDays(items, fixtureToday, shanghai()).first().next, Day(2026, 2, 28));
        QCOMPARE(upcomingDays(items, Day(2027, 3, 1), shanghai()).first().next, Day(2028, 2, 29));
    }

    void anItemWithoutNextOccurrenceSortsAsToday() {
        const QList<DayItem> items{
            makeItem(ItemKind::birthday, QStringLiteral("明天"), Day(1980, 3, 16)),
            makeItem(ItemKind::birthday, QStringLiteral("没有日期")),
            makeItem(ItemKind::birthday, QStringLiteral("今天"), Day(1980, 3, 15)),
        };
        // The item without a day sorts as today and ties with the 15 March birthday. Because it
        // comes earlier in the list, it stays first, and its `next` is empty.
        const QList<UpcomingDay> chosen = upcomingDays(items, fixtureToday, shanghai());
        QCOMPARE(titlesOf(chosen), (QStringList{QStringLiteral("没有日期"), QStringLiteral("今天"),
                                                QStringLiteral("明天")}));
        QVERIFY(!chosen[0].next);
    }

    void panelShowsEntriesWithCountdowns() {
        ViewsFixture views({
            makeItem(ItemKind::birthday, QStringLiteral("妈妈的生日"), Day(1960, 3, 27)),
            makeItem(ItemKind::anniversary, QStringLiteral("第一次见面"), Day(2019, 3, 16)),
            makeItem(ItemKind::task, QStringLiteral("今天的小事"), fixtureToday),
        });
        CalendarContent view(*views.state);
        ViewsFixture::showAt(view, QSize(955, 660));
        NextDaysPanel* panel = view.nextDays();
        const QList<UpcomingEntry*> entries = panel->entries();
        // Only two items are open yearly days, and the panel shows two entries. The task is not
        // shown.
        QCOMPARE(entries.size(), 2); // no placeholder for a third
        QCOMPARE(entries[0]->item().title, QStringLiteral("第一次见面"));
        // 16 March is one day after fixtureToday, which reads as tomorrow. 27 March is 12 days
        // after it.
        QCOMPARE(entries[0]->countdownText(), QStringLiteral("明天"));
        QCOMPARE(entries[0]->accessibleName(), QStringLiteral("第一次见面，纪念日，明天"));
        QCOMPARE(entries[1]->countdownText(), QStringLiteral("还有 12 天"));
        QCOMPARE(entries[1]->accessibleName(), QStringLiteral("妈妈的生日，生日，还有 12 天"));
        QVERIFY(!panel->hint()->isVisible());

        // An entry opens its item in the editor.
        QTest::mouseClick(entries[1], Qt::LeftButton);
        QVERIFY(views.state->showingEditor());
        QCOMPARE(views.state->editing()->title, QStringLiteral("妈妈的生日"));
    }

    // A lunar birthday counts down to its lunar day and names it under its title.
    void lunarBirthdayEntry() {
        // The same Gregorian birth date is made lunar. The other birthday falls one day later and
        // stays Gregorian.
        DayItem midAutumn = makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1990, 10, 3));
        midAutumn.calendar = CalendarSystem::chinese;
        ViewsFixture views({
            midAutumn,
            makeItem(ItemKind::birthday, QStringLiteral("十月四日"), Day(1990, 10, 4)),
        });
        CalendarContent view(*views.state);
        ViewsFixture::showAt(view, QSize(955, 660));
        const QList<UpcomingEntry*> entries = view.nextDays()->entries();
        QCOMPARE(entries.size(), 2);
        // The Gregorian 4 October comes first, because the lunar birthday's next occurrence is 205
        // days away.
        QCOMPARE(entries[0]->item().title, QStringLiteral("十月四日"));
        QCOMPARE(entries[0]->kindLine(), QStringLiteral("生日"));
        QCOMPARE(entries[1]->kindLine(), QStringLiteral("生日 · 农历八月十五"));
        QCOMPARE(entries[1]->countdownText(), QStringLiteral("还有 205 天"));
        QCOMPARE(entries[1]->accessibleName(),
                 QStringLiteral("妈妈，生日 · 农历八月十五，还有 205 天"));
    }

    void panelHintWhenNothingIsComing() {
        // The task and the completed anniversary are both left out, so the panel has no entries
        // and shows its hint.
        ViewsFixture views({
            makeItem(ItemKind::task, QStringLiteral("一件小事"), fixtureToday),
            completed(makeItem(ItemKind::anniversary, QStringLiteral("旧事"), Day(2019, 3, 16))),
        });
        CalendarContent view(*views.state);
        ViewsFixture::showAt(view, QSize(955, 660));
        NextDaysPanel* panel = view.nextDays();
        QVERIFY(panel->entries().isEmpty());
        QVERIFY(panel->hint()->isVisible());
        QCOMPARE(panel->hint()->text(), QStringLiteral("添加生日或纪念日，在这里看见下一次相聚。"));

        // A new birthday replaces the hint.
        views.state->save(makeItem(ItemKind::birthday, QStringLiteral("小猫"), Day(2020, 5, 1)));
        ViewsFixture::settle();
        QCOMPARE(panel->entries().size(), 1);
        QVERIFY(!panel->hint()->isVisible());
    }

    void allButtonShowsAnniversariesAndKeepsTheQuery() {
        ViewsFixture views;
        CalendarContent view(*views.state);
        ViewsFixture::showAt(view, QSize(955, 660));
        // The query is set before the click, and the test expects it to be unchanged after
        // switching to the anniversaries section.
        views.state->setQuery(QStringLiteral("生日"));
        QCOMPARE(view.nextDays()->allButton()->text(), QStringLiteral("全部"));
        QTest::mouseClick(view.nextDays()->allButton(), Qt::LeftButton);
        QCOMPARE(views.state->section(), AppSection::anniversaries);
        QCOMPARE(views.state->query(), QStringLiteral("生日"));
    }
};

QTEST_MAIN(NextDaysTest)
#include "tst_nextdays.moc"
