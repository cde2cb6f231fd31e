/*
 * Checks the Gregorian–lunar conversion against published dates, then walks every day of the table
 * to test its own rules. It also checks solar terms, inputs outside the table, and the Chinese
 * texts built from these conversions. Each data-driven slot has a `_data` function that fills
 * named rows and a body that fetches those columns by name, so the two must declare the same names
 * and types. The `toString` overloads let QCOMPARE print lunar dates when a check fails. `lunar`
 * and `nextDay` build expected values without calling the code under test.
 */
#include "model/lunar/ChineseCalendar.h"
#include "model/lunar/LunarTexts.h"
#include "support/ModelPrinting.h"

#include <QTest>

using namespace kelmo;

// Registers LunarDate as a Qt metatype, which it must be to serve as a column type in addColumn
// and QFETCH.
Q_DECLARE_METATYPE(kelmo::LunarDate)

namespace kelmo {
// Found by argument-dependent lookup when QCOMPARE reports a mismatch; prints year, an optional 闰
// marker, month and day, so lunar(2023, 2, 1, true) appears as 2023-闰2-1.
char* toString(const LunarDate& date) {
    return QTest::toString(QStringLiteral("%1-%2%3-%4")
                               .arg(date.year)
                               .arg(date.leap ? QStringLiteral("闰") : QString())
                               .arg(date.month)
                               .arg(date.day));
}
char* toString(const std::optional<LunarDate>& date) {
    // An empty optional prints as the word nothing; qstrdup gives a heap copy, like the other
    // toString results.
    return date ? toString(*date) : qstrdup("nothing");
}
} // namespace kelmo

namespace {
// Takes the leap flag last so ordinary months can leave it out, while LunarDate's own field order
// puts leap before day.
LunarDate lunar(int year, int month, int day, bool leap = false) {
    return LunarDate{year, month, leap, day};
}

// The day after `day`, by the Gregorian rules alone.
Day nextDay(const Day& day) {
    // Going through QDate rolls month and year ends over, e.g. 2024-02-28 steps to 2024-02-29 and
    // 2024-12-31 to 2025-01-01.
    const QDate next = QDate(int(day.year), int(day.month), int(day.day)).addDays(1);
    return Day(next.year(), next.month(), next.day());
}
} // namespace

// Runs without a GUI; each private slot is one test, and a slot ending in _data supplies rows to
// the slot of the same name without the suffix.
class TestChineseCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Dates as the Purple Mountain and Hong Kong observatories publish them.
    void officialDates_data() {
        QTest::addColumn<Day>("gregorian");
        QTest::addColumn<LunarDate>("expected");
        // Every row is checked in both directions, so each is a fromGregorian case and a
        // toGregorian case at once.
        QTest::newRow("春节 2024") << Day(2024, 2, 10) << lunar(2024, 1, 1);
        QTest::newRow("春节 2025") << Day(2025, 1, 29) << lunar(2025, 1, 1);
        QTest::newRow("春节 2026") << Day(2026, 2, 17) << lunar(2026, 1, 1);
        // The new moon falls minutes before midnight in Beijing.
        QTest::newRow("春节 2027") << Day(2027, 2, 6) << lunar(2027, 1, 1);
        // 腊月 of lunar 2026 has only 29 days, so the eve of the 2027 new year is day 29, not 30.
        QTest::newRow("除夕 2027 is 廿九") << Day(2027, 2, 5) << lunar(2026, 12, 29);
        // Folk calendars put it on 2 February.
        QTest::newRow("春节 2030") << Day(2030, 2, 3) << lunar(2030, 1, 1);
        QTest::newRow("春节 2001") << Day(2001, 1, 24) << lunar(2001, 1, 1);
        // Reckoned in Beijing's local time before 1929: 4 February in China Standard Time.
        QTest::newRow("春节 1916") << Day(1916, 2, 3) << lunar(1916, 1, 1);
        // A leap month carries the number of the month it follows, so the day before 闰二月初一 is the
        // last day of the ordinary 二月.
        QTest::newRow("闰二月 2023 begins") << Day(2023, 3, 22) << lunar(2023, 2, 1, true);
        QTest::newRow("二月 2023 ends on 三十") << Day(2023, 3, 21) << lunar(2023, 2, 30);
        QTest::newRow("闰六月 2025 begins") << Day(2025, 7, 25) << lunar(2025, 6, 1, true);
        QTest::newRow("六月 2025 ends on 三十") << Day(2025, 7, 24) << lunar(2025, 6, 30);
        QTest::newRow("闰十一月 2033 begins") << Day(2033, 12, 22) << lunar(2033, 11, 1, true);
        QTest::newRow("冬月 2033 ends on 三十") << Day(2033, 12, 21) << lunar(2033, 11, 30);
        QTest::newRow("闰二月 2004 begins") << Day(2004, 3, 21) << lunar(2004, 2, 1, true);
        QTest::newRow("闰四月 2020 begins") << Day(2020, 5, 23) << lunar(2020, 4, 1, true);
        QTest::newRow("闰六月 2017 begins") << Day(2017, 7, 23) << lunar(2017, 6, 1, true);
        QTest::newRow("五月 2013 begins on the 8th") << Day(2013, 6, 8) << lunar(2013, 5, 1);
        QTest::newRow("冬月初九 2026") << Day(2026, 12, 17) << lunar(2026, 11, 9);
        QTest::newRow("中秋 2026") << Day(2026, 9, 25) << lunar(2026, 8, 15);
        QTest::newRow("中秋 1990") << Day(1990, 10, 3) << lunar(1990, 8, 15);
        // These two rows are the ends of the table; wholeTableIsConsistent expects firstDay and
        // lastDay to match them, and 2101-01-28 still lies in lunar year 2100.
        QTest::newRow("first day of the table") << Day(1900, 1, 31) << lunar(1900, 1, 1);
        QTest::newRow("last day of the table") << Day(2101, 1, 28) << lunar(2100, 12, 29);
    }
    void officialDates() {
        QFETCH(Day, gregorian);
        QFETCH(LunarDate, expected);
        // std::optional(expected) deduces optional<LunarDate>, so a missing result prints as
        // nothing through the overload above.
        QCOMPARE(ChineseCalendar::fromGregorian(gregorian), std::optional(expected));
        QCOMPARE(ChineseCalendar::toGregorian(expected), std::optional(gregorian));
    }

    void solarTerms_data() {
        QTest::addColumn<Day>("day");
        QTest::addColumn<QString>("expected");
        // 21 December in UTC: the day counts in China Standard Time.
        QTest::newRow("冬至 2026") << Day(2026, 12, 22) << QStringLiteral("冬至");
        // An empty expected text means no term falls on that day.
        QTest::newRow("the day before 冬至 2026") << Day(2026, 12, 21) << QString();
        QTest::newRow("清明 2025") << Day(2025, 4, 4) << QStringLiteral("清明");
        QTest::newRow("立春 2024") << Day(2024, 2, 4) << QStringLiteral("立春");
        // The moment falls a minute before midnight in Beijing.
        QTest::newRow("冬至 2021") << Day(2021, 12, 21) << QStringLiteral("冬至");
        // Late-evening moments must stay on their own date in Beijing time and not move to the
        // next day.
        QTest::newRow("夏至 2023 at 22:57") << Day(2023, 6, 21) << QStringLiteral("夏至");
        QTest::newRow("芒种 2026 at 23:48") << Day(2026, 6, 5) << QStringLiteral("芒种");
        // A term is reported on one date only: 芒种 2026 is on the 5th, so the 6th has none.
        QTest::newRow("not 芒种 2026") << Day(2026, 6, 6) << QString();
        QTest::newRow("小寒 1900") << Day(1900, 1, 6) << QStringLiteral("小寒");
        QTest::newRow("冬至 2025") << Day(2025, 12, 21) << QStringLiteral("冬至");
        // Past lastDay no term is reported, even though the date itself is real.
        QTest::newRow("after the table") << Day(2101, 1, 5) << QString();
    }
    void solarTerms() {
        QFETCH(Day, day);
        QFETCH(QString, expected);
        const std::optional<SolarTerm> term = ChineseCalendar::solarTerm(day);
        // A missing term maps to an empty QString, matching the empty rows.
        QCOMPARE(term ? LunarTexts::solarTermName(*term) : QString(), expected);
    }

    // Every day of the table, walked in order: each converts back to itself and follows its
    // predecessor by one lunar day; months have 29 or 30 days, years 12 or 13 months, each
    // year's 正月初一 falls between 21 January and 20 February.
    void wholeTableIsConsistent() {
        // The table's bounds must equal the first and last rows of officialDates.
        QCOMPARE(ChineseCalendar::firstDay(), Day(1900, 1, 31));
        QCOMPARE(ChineseCalendar::lastDay(), Day(2101, 1, 28));
        // Empty on the first pass, so the first day only gets the round-trip check.
        std::optional<LunarDate> previous;
        for (Day day = ChineseCalendar::firstDay(); day <= ChineseCalendar::lastDay();
             day = nextDay(day)) {
            const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(day);
            // On failure the message is the day's key, e.g. 1900-01-31.
            QVERIFY2(date, qPrintable(day.key()));
            QCOMPARE(ChineseCalendar::toGregorian(*date), std::optional(day));
            if (previous) {
                // Takes the length from the table itself, so each month is held to the length the
                // table declares for it.
                const int length =
                    ChineseCalendar::monthLength(previous->year, previous->month, previous->leap);
                // Before the month's last day, the next date must be the same month and leap flag
                // with day + 1.
                if (previous->day < length) {
                    QCOMPARE(*date, lunar(previous->year, previous->month, previous->day + 1,
                                          previous->leap));
                } else {
                    // After a month's last day, that month must have been 29 or 30 days long and
                    // the next date must be day 1.
                    QVERIFY(length == 29 || length == 30);
                    QCOMPARE(date->day, 1);
                    // A new ordinary 正月 must start the following lunar year and fall between 21
                    // January and 20 February of its Gregorian year.
                    if (date->month == 1 && !date->leap) {
                        QCOMPARE(date->year, previous->year + 1);
                        QVERIFY(day >= Day(day.year, 1, 21) && day <= Day(day.year, 2, 20));
                    } else if (date->leap) {
                        QCOMPARE(date->month, previous->month);
                        QCOMPARE(ChineseCalendar::leapMonth(date->year), date->month);
                    } else {
                        QCOMPARE(date->month, previous->month + 1);
                    }
                }
            }
            previous = date;
        }
        // The walk must end inside lunar year 2100, as the last officialDates row says.
        QCOMPARE(previous->year, 2100);
    }

    // Two terms a month, one in each half, in every year of the table.
    void solarTermsInEveryMonth() {
        // Checks each Gregorian month of 1900 to 2100 for exactly two terms.
        for (int year = 1900; year <= 2100; ++year) {
            for (int month = 1; month <= 12; ++month) {
                QList<SolarTerm> terms;
                // Runs to day 31 even in shorter months; Day accepts impossible fields, so
                // solarTerm must give no term for dates like 30 February or the count below fails.
                for (int day = 1; day <= 31; ++day) {
                    if (const auto term = ChineseCalendar::solarTerm(Day(year, month, day))) {
                        // The first term found must fall on day 15 or earlier and any later one
                        // after 15; a third term passes here but fails the compare below.
                        QVERIFY((day <= 15) == (terms.isEmpty()));
                        terms << *term;
                    }
                }
                // Month m holds terms 2m-2 and 2m-1, so January gives 0 and 1 and December 22 and
                // 23. The extra parentheses keep the braced list's comma out of the macro
                // arguments.
                QCOMPARE(terms, (QList{SolarTerm(2 * month - 2), SolarTerm(2 * month - 1)}));
            }
        }
    }

    void outsideTheTable() {
        // One day on either side of the table, a date missing from the Gregorian calendar and year
        // 0 all give no lunar date.
        QCOMPARE(ChineseCalendar::fromGregorian(Day(1900, 1, 30)), std::optional<LunarDate>());
        QCOMPARE(ChineseCalendar::fromGregorian(Day(2101, 1, 29)), std::optional<LunarDate>());
        QCOMPARE(ChineseCalendar::fromGregorian(Day(2023, 2, 29)), std::optional<LunarDate>());
        QCOMPARE(ChineseCalendar::fromGregorian(Day(0, 1, 1)), std::optional<LunarDate>());
        // Lunar years outside 1900 to 2100 give no Gregorian day.
        QCOMPARE(ChineseCalendar::toGregorian(lunar(1899, 12, 1)), std::optional<Day>());
        QCOMPARE(ChineseCalendar::toGregorian(lunar(2101, 1, 1)), std::optional<Day>());
        // 2025's leap month is 6, so a leap 五月 is rejected; a day 30 in a 29-day month, month 13
        // and day 0 are rejected too.
        QCOMPARE(ChineseCalendar::toGregorian(lunar(2025, 5, 1, true)), std::optional<Day>());
        QCOMPARE(ChineseCalendar::toGregorian(lunar(2025, 2, 30)), std::optional<Day>());
        QCOMPARE(ChineseCalendar::toGregorian(lunar(2025, 13, 1)), std::optional<Day>());
        QCOMPARE(ChineseCalendar::toGregorian(lunar(2025, 1, 0)), std::optional<Day>());
        QCOMPARE(ChineseCalendar::leapMonth(2025), 6);
        QCOMPARE(ChineseCalendar::leapMonth(2026), 0);
        // A year outside the table reports 0, the same value as a year without a leap month.
        QCOMPARE(ChineseCalendar::leapMonth(2101), 0);
        // The leap and ordinary 六月 of 2025 differ in length, so monthLength must use the leap
        // flag.
        QCOMPARE(ChineseCalendar::monthLength(2025, 6, true), 29);
        QCOMPARE(ChineseCalendar::monthLength(2025, 6, false), 30);
    }

    void names_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Day names sampled here: 初 for 1 to 10, plain numerals for 11 to 20, 廿 from 21, and 三十
        // for 30.
        QTest::newRow("初一") << LunarTexts::dayName(1) << QStringLiteral("初一");
        QTest::newRow("初十") << LunarTexts::dayName(10) << QStringLiteral("初十");
        QTest::newRow("十一") << LunarTexts::dayName(11) << QStringLiteral("十一");
        QTest::newRow("二十") << LunarTexts::dayName(20) << QStringLiteral("二十");
        QTest::newRow("廿一") << LunarTexts::dayName(21) << QStringLiteral("廿一");
        QTest::newRow("三十") << LunarTexts::dayName(30) << QStringLiteral("三十");
        QTest::newRow("正月") << LunarTexts::monthName(1, false) << QStringLiteral("正月");
        QTest::newRow("冬月") << LunarTexts::monthName(11, false) << QStringLiteral("冬月");
        QTest::newRow("腊月") << LunarTexts::monthName(12, false) << QStringLiteral("腊月");
        QTest::newRow("闰六月") << LunarTexts::monthName(6, true) << QStringLiteral("闰六月");
        // recurringDateText drops the leap marker, since the date recurs in the ordinary month.
        QTest::newRow("a leap birthday recurs in its ordinary month")
            << LunarTexts::recurringDateText(lunar(2025, 6, 1, true))
            << QStringLiteral("农历六月初一");
        // agendaLine writes 农历, month and day, then a space and any term or festival.
        QTest::newRow("agenda") << LunarTexts::agendaLine(Day(2026, 12, 17))
                                << QStringLiteral("农历冬月初九");
        QTest::newRow("agenda with a term")
            << LunarTexts::agendaLine(Day(2026, 12, 22)) << QStringLiteral("农历冬月十四 冬至");
        QTest::newRow("agenda with a festival")
            << LunarTexts::agendaLine(Day(2026, 9, 25)) << QStringLiteral("农历八月十五 中秋节");
        QTest::newRow("agenda in a leap month")
            << LunarTexts::agendaLine(Day(2025, 7, 25)) << QStringLiteral("农历闰六月初一");
        // A day outside the table gives an empty line.
        QTest::newRow("agenda outside the table")
            << LunarTexts::agendaLine(Day(1850, 1, 1)) << QString();
    }
    // The text is computed in names_data, so this slot only compares.
    void names() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The grid's second line: festival, then solar term (told apart), then the month on its
    // first day, then the day.
    void calendarLine_data() {
        QTest::addColumn<Day>("day");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("festivalOrTerm");
        // isFestivalOrTerm is true for both kinds; isSolarTerm only for terms.
        QTest::addColumn<bool>("solarTerm");
        QTest::newRow("中秋节") << Day(2026, 9, 25) << QStringLiteral("中秋节") << true << false;
        // 2020-10-01 is both 国庆节 and 中秋, and the lunar festival's name wins.
        QTest::newRow("lunar festival before 国庆节")
            << Day(2020, 10, 1) << QStringLiteral("中秋节") << true << false;
        QTest::newRow("国庆节") << Day(2026, 10, 1) << QStringLiteral("国庆节") << true << false;
        QTest::newRow("劳动节") << Day(2023, 5, 1) << QStringLiteral("劳动节") << true << false;
        QTest::newRow("端午节") << Day(2023, 6, 22) << QStringLiteral("端午节") << true << false;
        // 除夕 is the last day of 腊月 whether that is 三十 or 廿九; in 2030 腊月 has a 三十, so its 廿九 shows
        // the plain day name.
        QTest::newRow("除夕 on 三十") << Day(2030, 2, 2) << QStringLiteral("除夕") << true << false;
        QTest::newRow("除夕 on 廿九")
            << Day(2026, 2, 16) << QStringLiteral("除夕") << true << false;
        QTest::newRow("腊月廿九 before a 三十 is no 除夕")
            << Day(2030, 2, 1) << QStringLiteral("廿九") << false << false;
        QTest::newRow("solar term") << Day(2026, 12, 22) << QStringLiteral("冬至") << true << true;
        // 清明 counts as a term, so both flags are true.
        QTest::newRow("festival before term: 清明 is a term")
            << Day(2025, 4, 4) << QStringLiteral("清明") << true << true;
        // On a month's first day the month's name replaces 初一, with 闰 for a leap month.
        QTest::newRow("first day of a month")
            << Day(2026, 12, 9) << QStringLiteral("冬月") << false << false;
        QTest::newRow("first day of a leap month")
            << Day(2025, 7, 25) << QStringLiteral("闰六月") << false << false;
        // 2025-08-08 is 闰六月十五; no festival is reported in a leap month, so the plain day name
        // shows.
        QTest::newRow("no festival in a leap month")
            << Day(2025, 8, 8) << QStringLiteral("十五") << false << false;
        QTest::newRow("plain day") << Day(2026, 12, 17) << QStringLiteral("初九") << false << false;
        // Outside the table the text is empty and both flags are false.
        QTest::newRow("outside the table") << Day(2101, 6, 1) << QString() << false << false;
    }
    void calendarLine() {
        QFETCH(Day, day);
        QFETCH(QString, text);
        QFETCH(bool, festivalOrTerm);
        QFETCH(bool, solarTerm);
        const LunarTexts::CalendarLine line = LunarTexts::calendarLine(day);
        QCOMPARE(line.text, text);
        QCOMPARE(line.isFestivalOrTerm, festivalOrTerm);
        QCOMPARE(line.isSolarTerm, solarTerm);
    }
};

// Builds a main that runs every slot without a QApplication; the moc include supplies the Q_OBJECT
// code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestChineseCalendar)
#include "tst_chinese_calendar.moc"
