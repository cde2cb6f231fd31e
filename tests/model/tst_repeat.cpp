/*
 * Checks repeat rules: how Repeat::nextOccurrence finds the first occurrence on or after a day, in
 * Gregorian and lunar reckoning, and that Repeat::occursOn gives the same answer day by day.
 * Helpers build rules by unit, step, weekdays, end day and the working-days flag, and wrap them in
 * titled items. Those items go through DayLogic::validate, which must reject bad repeat settings
 * with the expected error, checking the title before anything else.
 */
#include "model/DayLogic.h"
#include "model/repeat/RepeatOccurrence.h"
#include "support/ModelPrinting.h"

#include <QTest>

using namespace kelmo;
using DayLogic::ValidationError;

namespace {

// every defaults to 1, meaning each unit.
RepeatRule rule(RepeatUnit unit, Day start, qint64 every = 1) {
    RepeatRule result;
    result.unit = unit;
    result.start = start;
    result.every = every;
    return result;
}

// Weekdays are ORed into a bit mask, 1 being Monday and 7 Sunday. An empty list leaves the mask
// empty, and the rule then uses the start's own weekday.
RepeatRule weekly(Day start, std::initializer_list<int> days, qint64 every = 1) {
    RepeatRule result = rule(RepeatUnit::week, start, every);
    for (int day : days)
        result.weekdays |= weekdayBit(day);
    return result;
}

// until is inclusive: an occurrence on that day still counts.
RepeatRule until(RepeatRule result, Day last) {
    result.until = last;
    return result;
}

// The working-days flag is only valid on a rule that repeats daily with a step of 1.
RepeatRule workdays(Day start) {
    RepeatRule result = rule(RepeatUnit::day, start);
    result.workdays = true;
    return result;
}

// The title is non-empty so that validation goes past the title check.
DayItem repeating(std::optional<Day> day, std::optional<RepeatRule> repeat,
                  ItemKind kind = ItemKind::task) {
    DayItem item;
    item.title = QStringLiteral("倒垃圾");
    item.kind = kind;
    item.day = day;
    item.repeat = repeat;
    return item;
}

constexpr auto gregorian = CalendarSystem::gregorian;
constexpr auto chinese = CalendarSystem::chinese;

} // namespace

class TestRepeat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextOccurrence_data() {
        QTest::addColumn<RepeatRule>("rule");
        QTest::addColumn<CalendarSystem>("calendar");
        QTest::addColumn<Day>("from");
        QTest::addColumn<std::optional<Day>>("expected");
        // The calendar comes last so Gregorian rows can leave it out.
        const auto row = [](const char* name, RepeatRule r, Day from, std::optional<Day> expected,
                            CalendarSystem calendar = gregorian) {
            QTest::newRow(name) << r << calendar << from << expected;
        };

        // Asking from before the start returns the start itself.
        row("before the start gives the start", rule(RepeatUnit::day, Day(2025, 3, 1)),
            Day(2024, 1, 1), Day(2025, 3, 1));
        row("every day, on the day", rule(RepeatUnit::day, Day(2025, 3, 1)), Day(2025, 3, 9),
            Day(2025, 3, 9));
        // A step of 3 from 1 January gives the 1st, 4th and 7th, so asking from the 2nd gives the
        // 4th.
        row("every third day", rule(RepeatUnit::day, Day(2025, 1, 1), 3), Day(2025, 1, 2),
            Day(2025, 1, 4));
        // Steps are counted in days, not reset at a year end: 30 December plus 3 is 2 January.
        row("every third day across a year end", rule(RepeatUnit::day, Day(2024, 12, 30), 3),
            Day(2024, 12, 31), Day(2025, 1, 2));

        // Anchored on the 31st: the last day of shorter months, the 31st again after them.
        const RepeatRule on31 = rule(RepeatUnit::month, Day(2025, 1, 31));
        // Every month, the anchor day is clamped to that month's length, so the 31st becomes 28
        // February but is the 31st again in March.
        row("31st in February", on31, Day(2025, 2, 1), Day(2025, 2, 28));
        row("31st back in March", on31, Day(2025, 3, 1), Day(2025, 3, 31));
        row("31st in April", on31, Day(2025, 4, 1), Day(2025, 4, 30));
        row("31st in a leap February", rule(RepeatUnit::month, Day(2024, 1, 31)), Day(2024, 2, 1),
            Day(2024, 2, 29));
        // With a step of 2 from January, February is not an occurrence, so asking from 1 February
        // gives 31 March.
        row("31st every second month", rule(RepeatUnit::month, Day(2025, 1, 31), 2),
            Day(2025, 2, 1), Day(2025, 3, 31));
        row("31st every second month in May", rule(RepeatUnit::month, Day(2025, 1, 31), 2),
            Day(2025, 4, 1), Day(2025, 5, 31));
        row("15th after the 15th", rule(RepeatUnit::month, Day(2025, 1, 15)), Day(2025, 12, 16),
            Day(2026, 1, 15));

        // 29 February: the 28th in common years.
        const RepeatRule leapDay = rule(RepeatUnit::year, Day(2024, 2, 29));
        // In a common year 29 February is clamped to the 28th; a leap year gets the 29th again.
        row("29 February in a common year", leapDay, Day(2024, 3, 1), Day(2025, 2, 28));
        row("29 February in the next leap year", leapDay, Day(2027, 3, 1), Day(2028, 2, 29));
        row("29 February every second year", rule(RepeatUnit::year, Day(2024, 2, 29), 2),
            Day(2024, 3, 1), Day(2026, 2, 28));
        row("29 February monthly", rule(RepeatUnit::month, Day(2024, 2, 29)), Day(2024, 3, 1),
            Day(2024, 3, 29));

        // Weeks counted from the week of the start, across a year end.
        row("Friday into the new year", weekly(Day(2026, 12, 25), {}), Day(2026, 12, 26),
            Day(2027, 1, 1));
        row("the start's weekday when none is given", weekly(Day(2025, 1, 3), {}), Day(2025, 1, 4),
            Day(2025, 1, 10));
        // Two-week steps are counted from the Monday-based week of the start. The weeks of 28
        // December and 11 January count, and the week of 4 January is skipped.
        row("Monday and Wednesday, the Wednesday", weekly(Day(2026, 12, 28), {1, 3}, 2),
            Day(2026, 12, 29), Day(2026, 12, 30));
        row("every second week over the year end", weekly(Day(2026, 12, 28), {1, 3}, 2),
            Day(2026, 12, 31), Day(2027, 1, 11));
        // The rule starts on Wednesday 8 January, so Monday the 6th in that week is not an
        // occurrence; the first is Friday the 10th.
        row("weekdays before the start in its first week are skipped",
            weekly(Day(2025, 1, 8), {1, 5}), Day(2025, 1, 1), Day(2025, 1, 10));
        // Every third week from the week of 6 January gives the weeks of 6 and 27 January. From
        // the 13th, the next Sunday is therefore 2 February.
        row("Sunday of every third week", weekly(Day(2025, 1, 6), {7}, 3), Day(2025, 1, 13),
            Day(2025, 2, 2));

        // Until: the last occurrence on or before it.
        const RepeatRule fridaysToMid = until(weekly(Day(2025, 1, 3), {}), Day(2025, 1, 17));
        row("until, on its day", fridaysToMid, Day(2025, 1, 17), Day(2025, 1, 17));
        row("until, past it", fridaysToMid, Day(2025, 1, 18), std::nullopt);
        row("until before the next", until(weekly(Day(2025, 1, 3), {}), Day(2025, 1, 16)),
            Day(2025, 1, 11), std::nullopt);
        // In June the 31st is clamped to the 30th, which is past the end day of 29 June, so
        // nothing remains.
        row("until, monthly", until(on31, Day(2025, 6, 29)), Day(2025, 6, 1), std::nullopt);
        // No occurrence is looked for beyond year 9999; the next yearly date would be in year
        // 10000.
        row("nothing after 9999", rule(RepeatUnit::year, Day(2000, 6, 1)), Day(9999, 6, 2),
            std::nullopt);

        // Working days: Monday to Friday, and the official arrangement where it is known.
        row("working days skip a weekend", workdays(Day(2025, 12, 1)), Day(2025, 12, 6),
            Day(2025, 12, 8));

        // Lunar months: 2025 has a leap sixth month, a month of its own.
        const RepeatRule firstOfMonth = rule(RepeatUnit::month, Day(2025, 6, 25));
        row("lunar 初一 into the leap month", firstOfMonth, Day(2025, 6, 26), Day(2025, 7, 25),
            chinese);
        row("lunar 初一 after the leap month", firstOfMonth, Day(2025, 7, 26), Day(2025, 8, 23),
            chinese);
        row("lunar 十五 after 中秋", rule(RepeatUnit::month, Day(2025, 10, 6)), Day(2025, 10, 7),
            Day(2025, 11, 4), chinese);
        // A step of two months from 六月 lands on the leap month first, then on 七月 on 2025-08-23.
        row("lunar 初一 every second month over the leap month",
            rule(RepeatUnit::month, Day(2025, 6, 25), 2), Day(2025, 6, 26), Day(2025, 8, 23),
            chinese);
        // 正月 of 2025 has 30 days, 二月 29: the 30th falls on the 29th.
        const RepeatRule thirtieth = rule(RepeatUnit::month, Day(2025, 2, 27));
        // The anchor is 三十 of 正月. 二月 has only 29 days, so the day is clamped to 廿九, which is
        // 2025-03-28.
        row("lunar 三十 in a short month", thirtieth, Day(2025, 2, 28), Day(2025, 3, 28), chinese);
        row("lunar 十五, years counted", rule(RepeatUnit::year, Day(2024, 9, 17)), Day(2024, 9, 18),
            Day(2025, 10, 6), chinese);
        // Counting by years keeps to the ordinary month, so the next occurrence is the ordinary 六月
        // of 2025, not the leap one.
        row("lunar year skips the leap month", rule(RepeatUnit::year, Day(2024, 7, 6)),
            Day(2024, 7, 7), Day(2025, 6, 25), chinese);
        // An anchor in a leap month recurs the next year in the ordinary month of the same number.
        row("lunar year from a leap month comes back in the ordinary one",
            rule(RepeatUnit::year, Day(2025, 7, 25)), Day(2025, 7, 26), Day(2026, 7, 14), chinese);
        row("lunar weeks are weeks", weekly(Day(2025, 1, 3), {}), Day(2025, 1, 4), Day(2025, 1, 10),
            chinese);
        // The next occurrence after 2025-07-26 is on 2025-08-23, which is past the end day, so
        // none is found.
        row("lunar, until", until(firstOfMonth, Day(2025, 8, 1)), Day(2025, 7, 26), std::nullopt,
            chinese);
    }
    void nextOccurrence() {
        QFETCH(RepeatRule, rule);
        QFETCH(CalendarSystem, calendar);
        QFETCH(Day, from);
        QFETCH(std::optional<Day>, expected);
        // The expected day must also be an occurrence, and asking again from it must return the
        // same day.
        QCOMPARE(Repeat::nextOccurrence(rule, calendar, from), expected);
        if (expected) {
            QVERIFY(Repeat::occursOn(rule, calendar, *expected));
            QCOMPARE(Repeat::nextOccurrence(rule, calendar, *expected), expected);
        }
    }

    // The month grid asks whether a day is an occurrence; it must agree with the next
    // occurrence for every day of the series, whichever way it is asked.
    void occursOnAgreesWithNextOccurrence_data() {
        QTest::addColumn<RepeatRule>("rule");
        QTest::addColumn<CalendarSystem>("calendar");
        QTest::newRow("daily") << rule(RepeatUnit::day, Day(2024, 12, 30), 4) << gregorian;
        QTest::newRow("working days") << workdays(Day(2026, 12, 28)) << gregorian;
        QTest::newRow("weekly") << weekly(Day(2026, 12, 28), {1, 3, 7}, 2) << gregorian;
        QTest::newRow("monthly on the 31st")
            << rule(RepeatUnit::month, Day(2024, 1, 31), 1) << gregorian;
        QTest::newRow("yearly on 29 February")
            << rule(RepeatUnit::year, Day(2024, 2, 29)) << gregorian;
        QTest::newRow("lunar monthly on the 30th")
            << rule(RepeatUnit::month, Day(2025, 2, 27)) << chinese;
        QTest::newRow("lunar monthly from a leap month")
            << rule(RepeatUnit::month, Day(2025, 7, 25), 3) << chinese;
        QTest::newRow("lunar yearly from a leap month")
            << rule(RepeatUnit::year, Day(2025, 7, 25)) << chinese;
        QTest::newRow("with until")
            << until(rule(RepeatUnit::month, Day(2025, 1, 31)), Day(2026, 3, 30)) << gregorian;
    }
    void occursOnAgreesWithNextOccurrence() {
        QFETCH(RepeatRule, rule);
        QFETCH(CalendarSystem, calendar);
        // A four-year window from 2024 covers leap days, leap months and year ends for each rule.
        const QDate first(2024, 1, 1);
        int occurrences = 0;
        for (QDate date = first; date < first.addYears(4); date = date.addDays(1)) {
            const Day day(date.year(), date.month(), date.day());
            const bool occurs = Repeat::occursOn(rule, calendar, day);
            // A day is an occurrence exactly when the next occurrence asked from that day is the
            // day itself.
            if (occurs != (Repeat::nextOccurrence(rule, calendar, day) == day))
                QFAIL(qPrintable(QStringLiteral("disagree on ") + day.key()));
            occurrences += occurs;
        }
        // A rule with no occurrence in the window would agree trivially, so at least one is
        // required.
        QVERIFY(occurrences > 0);
    }

    void validate_data() {
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<std::optional<ValidationError>>("outcome");
        const Day day(2025, 1, 3);
        const auto row = [](const char* name, DayItem item,
                            std::optional<ValidationError> outcome = std::nullopt) {
            QTest::newRow(name) << item << outcome;
        };
        // Builds a weekly item on `day` after letting `change` edit its rule, so each row varies
        // only one setting.
        const auto with = [&](auto change) {
            RepeatRule r = rule(RepeatUnit::week, day);
            change(r);
            return repeating(day, r);
        };

        row("weekly task", repeating(day, rule(RepeatUnit::week, day)));
        row("no day", repeating(std::nullopt, rule(RepeatUnit::week, day)),
            ValidationError::missingRepeatDate);
        // Birthdays and anniversaries may not carry a repeat rule, even a yearly one.
        row("birthday", repeating(day, rule(RepeatUnit::year, day), ItemKind::birthday),
            ValidationError::invalidRepeat);
        row("anniversary", repeating(day, rule(RepeatUnit::year, day), ItemKind::anniversary),
            ValidationError::invalidRepeat);
        // The step must lie between 1 and 999: 0 and 1000 are rejected.
        row("every 0", with([](RepeatRule& r) { r.every = 0; }), ValidationError::invalidRepeat);
        row("every 999", with([](RepeatRule& r) { r.every = 999; }));
        row("every 1000", with([](RepeatRule& r) { r.every = 1000; }),
            ValidationError::invalidRepeat);
        // 2023 is not a leap year, so this start is not a real date.
        row("start not a date", with([](RepeatRule& r) { r.start = Day(2023, 2, 29); }),
            ValidationError::invalidRepeat);
        row("weekdays with a week", with([](RepeatRule& r) { r.weekdays = allWeekdays; }));
        // A weekday mask is only valid with weekly rules.
        row("weekdays with a month", with([](RepeatRule& r) {
                r.unit = RepeatUnit::month;
                r.weekdays = weekdayBit(1);
            }),
            ValidationError::invalidRepeat);
        // Only the seven weekday bits may be set; this bit is outside them.
        row("weekday 8", with([](RepeatRule& r) { r.weekdays = 0x80; }),
            ValidationError::invalidRepeat);
        row("working days daily", repeating(day, workdays(day)));
        row("working days weekly", with([](RepeatRule& r) { r.workdays = true; }),
            ValidationError::invalidRepeat);
        row("working days every second day", with([](RepeatRule& r) {
                r.unit = RepeatUnit::day;
                r.every = 2;
                r.workdays = true;
            }),
            ValidationError::invalidRepeat);
        // An end day equal to the start is valid; one before the start is not.
        row("until the start", with([](RepeatRule& r) { r.until = r.start; }));
        row("until before the start", with([](RepeatRule& r) { r.until = Day(2025, 1, 2); }),
            ValidationError::invalidRepeat);
        row("until not a date", with([](RepeatRule& r) { r.until = Day(2025, 2, 30); }),
            ValidationError::invalidRepeat);
        // A lunar monthly rule needs the lunar table, which does not cover 1899. A weekly rule
        // needs no lunar months, so the same item with weeks is valid.
        DayItem lunarOutside = repeating(Day(1899, 3, 1), rule(RepeatUnit::month, Day(1899, 3, 1)));
        lunarOutside.calendar = chinese;
        row("lunar month outside the table", lunarOutside, ValidationError::invalidRepeat);
        lunarOutside.repeat->unit = RepeatUnit::week;
        row("lunar week outside the table", lunarOutside);
        DayItem emptyTitle = repeating(std::nullopt, rule(RepeatUnit::week, day));
        emptyTitle.title.clear();
        // The title check comes before the missing-date check, so the title error is reported.
        row("title comes first", emptyTitle, ValidationError::emptyTitle);
    }
    void validate() {
        QFETCH(DayItem, item);
        QFETCH(std::optional<ValidationError>, outcome);
        // The result is either success or an error value; the test turns it into an optional error
        // to compare with the expected one.
        const auto result = DayLogic::validate(item, testing::utc());
        QCOMPARE(result.has_value() ? std::nullopt : std::optional(result.error()), outcome);
    }

    void messages() {
        QCOMPARE(DayLogic::errorDescription(ValidationError::missingRepeatDate),
                 "重复的小事必须有日期");
        QCOMPARE(DayLogic::errorDescription(ValidationError::invalidRepeat), "重复设置无效");
    }
};

QTEST_GUILESS_MAIN(TestRepeat)
#include "tst_repeat.moc"
