/*
 * Checks how AppState moves through months, picks the day, decides which items fall on a day,
 * filters by search text and section, and orders items. Each test builds a fresh fixture whose
 * clock reads 10 March 2025, 08:00, so today and the shown month start at 2025-03-10 and March
 * 2025. Tests that need data store a document first and only then build the state, which then
 * shows those items. Results are compared as title lists, in the order the state returns them.
 */
#include "state/AppState.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/TestServices.h"

#include <QTest>

using namespace kelmo;
using namespace kelmo::test;
using namespace Qt::StringLiterals;

namespace {
// Restores the default locale a test changed.
struct LocaleGuard {
    // Default-constructed, so it copies whatever default locale was set when the guard was made;
    // it must be declared before the test calls setDefault.
    QLocale previous;
    ~LocaleGuard() { QLocale::setDefault(previous); }
};
} // namespace

class AppStateBrowsingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moveMonth_data() {
        QTest::addColumn<Day>("selected");
        QTest::addColumn<int>("months");
        QTest::addColumn<Day>("month");
        QTest::addColumn<Day>("selectedAfter");
        // Moving a month keeps the selected day of the month, clamped to the new month's length:
        // 31 January becomes 28 February in 2025 and 29 February in 2024.
        QTest::newRow("into a short month")
            << Day(2025, 1, 31) << 1 << Day(2025, 2, 1) << Day(2025, 2, 28);
        QTest::newRow("into a leap february")
            << Day(2024, 1, 31) << 1 << Day(2024, 2, 1) << Day(2024, 2, 29);
        QTest::newRow("back over the year")
            << Day(2025, 1, 15) << -1 << Day(2024, 12, 1) << Day(2024, 12, 15);
        QTest::newRow("a whole year")
            << Day(2025, 1, 15) << 12 << Day(2026, 1, 1) << Day(2026, 1, 15);
        // Moving past December 9999 leaves both the month and the selection where they were.
        QTest::newRow("past the last year")
            << Day(9999, 12, 5) << 1 << Day(9999, 12, 1) << Day(9999, 12, 5);
    }
    void moveMonth() {
        QFETCH(Day, selected);
        QFETCH(int, months);
        QFETCH(Day, month);
        QFETCH(Day, selectedAfter);
        StateFixture fixture;
        AppState state(fixture.services());
        state.setSelectedDay(selected);
        // The shown month starts at March 2025, so this reaches the selected day's month: for
        // 2025-01-31 it moves 0*12 + 1 - 3 = -2 months, and for 9999 it moves 7974*12 + 9 months,
        // to December 9999.
        if (selected.year == 9999) // reach the last month first
            state.moveMonth(int((9999 - 2025) * 12 + 9));
        else
            state.moveMonth(int((selected.year - 2025) * 12 + selected.month - 3));
        // Selecting again after the move puts back the exact day the row names, whatever the moves
        // before did to it.
        state.setSelectedDay(selected);

        state.moveMonth(months);
        QCOMPARE(state.month(), month);
        QCOMPARE(state.selectedDay(), selectedAfter);
    }

    // Selecting a day outside the shown month does not move the month: it stays March, so one move
    // lands in April and the 31st is clamped to 30 April.
    void moveMonthKeepsTheDayOfASelectionOutsideTheMonth() {
        StateFixture fixture;
        AppState state(fixture.services());
        state.setSelectedDay(Day(2025, 5, 31));
        state.moveMonth(1);
        QCOMPARE(state.month(), Day(2025, 4, 1));
        QCOMPARE(state.selectedDay(), Day(2025, 4, 30));
    }

    void todayShowsTheCalendarAtToday() {
        StateFixture fixture;
        AppState state(fixture.services());
        state.setSection(AppSection::tasks);
        state.moveMonth(-5);
        // The clock moves after the state is built, so today() must read the clock afresh rather
        // than keep the day the state started with.
        fixture.setLocalNow(QDateTime(QDate(2025, 6, 2), QTime(7, 0)));

        state.today();
        QCOMPARE(state.section(), AppSection::calendar);
        QCOMPARE(state.selectedDay(), Day(2025, 6, 2));
        QCOMPARE(state.month(), Day(2025, 6, 1));
    }

    void occurs_data() {
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<Day>("day");
        QTest::addColumn<bool>("expected");
        const DayItem task = makeItem(ItemKind::task, QStringLiteral("t"), Day(2025, 3, 10));
        const DayItem leap = makeItem(ItemKind::birthday, QStringLiteral("b"), Day(2000, 2, 29));
        const DayItem future =
            makeItem(ItemKind::anniversary, QStringLiteral("a"), Day(2030, 5, 1));
        // A task occurs only on its own day; it has no yearly repeat, so the same date a year
        // later gives false.
        QTest::newRow("task on its day") << task << Day(2025, 3, 10) << true;
        QTest::newRow("task on another day") << task << Day(2026, 3, 10) << false;
        // A completed task or birthday occurs on no day, not even its own.
        QTest::newRow("completed task") << completed(task, 1) << Day(2025, 3, 10) << false;
        QTest::newRow("task without day")
            << makeItem(ItemKind::task, QStringLiteral("n")) << Day(2025, 3, 10) << false;
        // A 29 February birthday falls on 28 February in common years, and only on the 29th in
        // leap years.
        QTest::newRow("leap birthday in a common year") << leap << Day(2023, 2, 28) << true;
        QTest::newRow("leap birthday in a leap year") << leap << Day(2024, 2, 29) << true;
        QTest::newRow("leap birthday not on the 28th of a leap year")
            << leap << Day(2024, 2, 28) << false;
        QTest::newRow("completed birthday") << completed(leap, 1) << Day(2024, 2, 29) << false;
        // An anniversary occurs on its date in its own year and in later years, not in the years
        // before it.
        QTest::newRow("anniversary before its first year") << future << Day(2025, 5, 1) << false;
        QTest::newRow("anniversary in its first year") << future << Day(2030, 5, 1) << true;
        QTest::newRow("anniversary later") << future << Day(2031, 5, 1) << true;

        // 冬月二十 comes back on 3 January and again on 23 December 2021.
        const DayItem winter =
            lunar(makeItem(ItemKind::birthday, QStringLiteral("冬月"), Day(2021, 1, 3)));
        QTest::newRow("lunar: its own day") << winter << Day(2021, 1, 3) << true;
        QTest::newRow("lunar: twice in one year") << winter << Day(2021, 12, 23) << true;
        QTest::newRow("lunar: not the day before") << winter << Day(2021, 12, 22) << false;
        QTest::newRow("lunar: not its Gregorian date") << winter << Day(2022, 1, 3) << false;
        // 闰六月初一 2025 comes back on 六月初一, never before the day itself.
        const DayItem leapMonth =
            lunar(makeItem(ItemKind::birthday, QStringLiteral("闰月"), Day(2025, 7, 25)));
        QTest::newRow("lunar leap month: ordinary month") << leapMonth << Day(2026, 7, 14) << true;
        QTest::newRow("lunar leap month: not before its day")
            << leapMonth << Day(2025, 6, 25) << false;
        QTest::newRow("lunar: completed") << completed(winter, 1) << Day(2021, 1, 3) << false;
    }
    void occurs() {
        QFETCH(DayItem, item);
        QFETCH(Day, day);
        QFETCH(bool, expected);
        StateFixture fixture;
        AppState state(fixture.services());
        QCOMPARE(state.occurs(item, day), expected);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // An empty query keeps every task, in document order.
        QTest::newRow("empty finds all")
            << QString()
            << QStringList{"Milk",   "Café",     "a b",      "生日蛋糕",
                           "STRAẞE", "𐐀𐐁",       "Straße",   u"Cafe\u0301s"_s,
                           "ﬁle",    "ΟΔΥΣΣΕΥΣ", "がっこう", u"\u1EB8\u0301K\u1ECC\u0301"_s};
        QTest::newRow("case ignored") << QStringLiteral("milk") << QStringList{"Milk"};
        QTest::newRow("note") << QStringLiteral("whole") << QStringList{"a b"};
        // Matching folds case but not accents: cafe finds neither the composed Café nor the
        // decomposed spelling.
        QTest::newRow("accents kept") << QStringLiteral("cafe") << QStringList{};
        // Composed and decomposed spellings of the same accented letter match each other in either
        // direction.
        QTest::newRow("accent matches itself, composed or not")
            << QStringLiteral("CAFÉ") << QStringList{"Café", u"Cafe\u0301s"_s};
        QTest::newRow("decomposed query")
            << u"cafe\u0301"_s << QStringList{"Café", u"Cafe\u0301s"_s};
        // The query is not trimmed: a lone space finds only the title that has a space in it.
        QTest::newRow("untrimmed space") << QStringLiteral(" ") << QStringList{"a b"};
        QTest::newRow("han") << QStringLiteral("蛋糕") << QStringList{"生日蛋糕"};
        QTest::newRow("han and latin") << QStringLiteral("日蛋") << QStringList{"生日蛋糕"};
        // Case folding is full, so ß, capital ẞ and the spelt-out ss all match one another.
        QTest::newRow("sharp s") << QStringLiteral("straße") << QStringList{"STRAẞE", "Straße"};
        QTest::newRow("sharp s spelt out")
            << QStringLiteral("strasse") << QStringList{"STRAẞE", "Straße"};
        // A letter outside the basic plane takes two UTF-16 units in a QString; its lower-case
        // form still finds the upper-case title.
        QTest::newRow("beyond the basic plane") << QStringLiteral("𐐨") << QStringList{"𐐀𐐁"};
        // The fi ligature folds to the separate letters, so a plain FILE finds it.
        QTest::newRow("ligature") << QStringLiteral("FILE") << QStringList{"ﬁle"};
        // Final and medial lower-case sigma fold alike, so both match the capitals.
        QTest::newRow("final sigma") << QStringLiteral("οδυσσευς") << QStringList{"ΟΔΥΣΣΕΥΣ"};
        // A kana followed by the combining voicing mark composes into the voiced kana and matches
        // it; without the mark it does not.
        QTest::newRow("voiced kana decomposed") << u"か\u3099っこう"_s << QStringList{"がっこう"};
        QTest::newRow("voicing mark kept") << QStringLiteral("かっこう") << QStringList{};
        // No precomposed letter carries both marks, so the acute stays a mark of its own.
        QTest::newRow("a mark that does not compose is kept") << u"\u1EB9"_s << QStringList{};
        QTest::newRow("with it") << u"\u1EB9\u0301k\u1ECD\u0301"_s
                                 << QStringList{u"\u1EB8\u0301K\u1ECC\u0301"_s};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        StateFixture fixture;
        // Titles and notes are both searched: the third task's note holds the word that its title
        // lacks.
        DayDocument document{
            1,
            {makeItem(ItemKind::task, QStringLiteral("Milk"), std::nullopt, 1),
             makeItem(ItemKind::task, QStringLiteral("Café"), std::nullopt, 2),
             withNote(makeItem(ItemKind::task, QStringLiteral("a b"), std::nullopt, 3),
                      QStringLiteral("WHOLE grain"))}};
        const QStringList more{"生日蛋糕", "STRAẞE",         "𐐀𐐁",
                               "Straße",   u"Cafe\u0301s"_s, "ﬁle",
                               "ΟΔΥΣΣΕΥΣ", "がっこう",       u"\u1EB8\u0301K\u1ECC\u0301"_s};
        // Numbers continue from 4, one per title, after the three items above.
        for (const QString& title : more)
            document.items << makeItem(ItemKind::task, title, std::nullopt,
                                       document.items.size() + 1);
        fixture.store(document);
        AppState state(fixture.services());
        state.setSection(AppSection::tasks);
        state.setQuery(query);
        QCOMPARE(titles(state.visibleItems()), found);
    }

    void searchFollowsTheLocaleCaseRules_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("english i")
            << QLocale::English << QStringLiteral("i") << QStringList{"ISTANBUL", "İzmir"};
        QTest::newRow("english dotted capital")
            << QLocale::English << QStringLiteral("İZMİR") << QStringList{"İzmir"};
        QTest::newRow("turkish i")
            << QLocale::Turkish << QStringLiteral("i") << QStringList{"İzmir"};
        QTest::newRow("turkish dotless i")
            << QLocale::Turkish << QStringLiteral("ı") << QStringList{"ISTANBUL"};
        QTest::newRow("turkish capital I")
            << QLocale::Turkish << QStringLiteral("I") << QStringList{"ISTANBUL"};
        QTest::newRow("azerbaijani i")
            << QLocale::Azerbaijani << QStringLiteral("i") << QStringList{"İzmir"};
        // Lithuanian keeps the dot of i under an accent in lower case: both spellings find the
        // capital.
        QTest::newRow("lithuanian dotted i with grave")
            << QLocale::Lithuanian << u"ji\u0307\u0300s"_s << QStringList{"JÌS"};
        QTest::newRow("lithuanian i with grave")
            << QLocale::Lithuanian << QStringLiteral("jìs") << QStringList{"JÌS"};
    }
    void searchFollowsTheLocaleCaseRules() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        LocaleGuard guard;
        QLocale::setDefault(QLocale(language));
        StateFixture fixture;
        fixture.store(
            DayDocument{1,
                        {makeItem(ItemKind::task, QStringLiteral("ISTANBUL"), std::nullopt, 1),
                         makeItem(ItemKind::task, QStringLiteral("İzmir"), std::nullopt, 2),
                         makeItem(ItemKind::task, QStringLiteral("JÌS"), std::nullopt, 3)}});
        AppState state(fixture.services());
        state.setSection(AppSection::tasks);
        state.setQuery(query);
        QCOMPARE(titles(state.visibleItems()), found);
    }

    void sections_data() {
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("calendar") << AppSection::calendar
                                  << QStringList{"今天的小事", "今天的生日"};
        // Tasks shows open tasks, dated or not; birthdays, anniversaries and completed tasks are
        // left out.
        QTest::newRow("tasks") << AppSection::tasks << QStringList{"今天的小事", "没有日期"};
        // Anniversaries lists birthdays and anniversaries whether completed or not.
        QTest::newRow("anniversaries")
            << AppSection::anniversaries << QStringList{"今天的生日", "完成的纪念日"};
        // Completed lists only completed tasks, newest completion first: 900, 500, then 100; the
        // anniversary completed at 600 is not among them.
        QTest::newRow("completed")
            << AppSection::completed << QStringList{"后完成", "今天完成的小事", "早完成"};
    }
    void sections() {
        QFETCH(AppSection, section);
        QFETCH(QStringList, visible);
        StateFixture fixture;
        const Day today(2025, 3, 10);
        fixture.store(DayDocument{
            1,
            {makeItem(ItemKind::task, QStringLiteral("今天的小事"), today, 1),
             completed(makeItem(ItemKind::task, QStringLiteral("今天完成的小事"), today, 2), 500),
             makeItem(ItemKind::birthday, QStringLiteral("今天的生日"), Day(1990, 3, 10), 3),
             completed(makeItem(ItemKind::anniversary, QStringLiteral("完成的纪念日"),
                                Day(2010, 8, 8), 4),
                       600),
             makeItem(ItemKind::task, QStringLiteral("没有日期"), std::nullopt, 5),
             completed(makeItem(ItemKind::task, QStringLiteral("早完成"), std::nullopt, 6), 100),
             completed(makeItem(ItemKind::task, QStringLiteral("后完成"), Day(2020, 1, 1), 7),
                       900)}});
        AppState state(fixture.services());
        state.setSection(section);
        QCOMPARE(titles(state.visibleItems()), visible);
    }

    // Important items come first, dated before undated; then dated items by their next occurrence
    // from today, an overdue task keeping its past date; then undated items. Ties go by the fourth
    // makeItem number, lower first (30 before 40, 20 before 50). The birthday of 9 March next
    // falls on 9 March 2026, after the one of 11 March, which falls on 11 March 2025.
    void sortedOrder() {
        StateFixture fixture; // today is 2025-03-10
        AppState state(fixture.services());
        const QList<DayItem> input{
            makeItem(ItemKind::task, QStringLiteral("无日期晚建"), std::nullopt, 50),
            makeItem(ItemKind::task, QStringLiteral("今天晚建"), Day(2025, 3, 10), 40),
            makeItem(ItemKind::birthday, QStringLiteral("明天生日"), Day(1990, 3, 11), 10),
            important(makeItem(ItemKind::task, QStringLiteral("重要无日期"), std::nullopt, 90)),
            makeItem(ItemKind::task, QStringLiteral("今天早建"), Day(2025, 3, 10), 30),
            makeItem(ItemKind::task, QStringLiteral("过期"), Day(2024, 1, 1), 99),
            makeItem(ItemKind::birthday, QStringLiteral("昨天生日"), Day(1990, 3, 9), 5),
            makeItem(ItemKind::task, QStringLiteral("无日期早建"), std::nullopt, 20),
            important(makeItem(ItemKind::task, QStringLiteral("重要明天"), Day(2025, 3, 11), 1)),
        };
        QCOMPARE(titles(state.sorted(input)),
                 (QStringList{"重要明天", "重要无日期", "过期", "今天早建", "今天晚建", "明天生日",
                              "昨天生日", "无日期早建", "无日期晚建"}));
    }

    // A lunar birthday takes its place by its lunar occurrence: 八月十五 falls on 6 October in
    // 2025, after a Gregorian 4 October although its stored date is 3 October.
    void lunarItemsSortByTheirLunarOccurrence() {
        StateFixture fixture; // today is 2025-03-10
        AppState state(fixture.services());
        const QList<DayItem> input{
            lunar(makeItem(ItemKind::birthday, QStringLiteral("春节生日"), Day(2000, 2, 5))),
            lunar(makeItem(ItemKind::birthday, QStringLiteral("中秋生日"), Day(1990, 10, 3))),
            makeItem(ItemKind::birthday, QStringLiteral("十月四日"), Day(1990, 10, 4)),
        };
        QCOMPARE(titles(state.sorted(input)), (QStringList{"十月四日", "中秋生日", "春节生日"}));
    }

    // Forty tasks spread over 1, 2 and 3 April with equal numbers must keep their input order
    // within each day: 0, 3, …, 39 first, then 1, 4, …, 37, then 2, 5, …, 38.
    void sortedIsStableForTies() {
        StateFixture fixture;
        AppState state(fixture.services());
        QList<DayItem> input;
        for (int i = 0; i < 40; ++i)
            input << makeItem(ItemKind::task, QString::number(i), Day(2025, 4, 1 + i % 3), 7);
        QStringList expected;
        for (int day = 0; day < 3; ++day)
            for (int i = day; i < 40; i += 3)
                expected << QString::number(i);
        QCOMPARE(titles(state.sorted(input)), expected);
    }
};

QTEST_GUILESS_MAIN(AppStateBrowsingTest)
#include "tst_app_state_browsing.moc"
