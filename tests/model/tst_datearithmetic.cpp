/*
 * Tests day arithmetic: when a dated item next recurs, how many calendar days lie between two days
 * in a zone, the local noon of a day, and days elapsed since an item's date. Gregorian recurrence
 * is checked in two zones to show the result depends only on calendar dates. Lunar items recur on
 * the lunar month and day of their stored date, and a day-by-day loop checks that
 * LunarRecurrence's quick occursOn agrees with its nextOccurrence. `dated` builds items with a
 * fixed title, so rows differ only in kind, day and calendar system.
 */
#include "model/DayLogic.h"
#include "model/lunar/LunarRecurrence.h"
#include "support/ModelPrinting.h"

#include <QTest>

using namespace kelmo;

namespace {

// The title is filler; only kind, day and, for lunar rows, calendar affect the results.
DayItem dated(ItemKind kind, std::optional<Day> day) {
    DayItem item;
    item.title = QStringLiteral("t");
    item.kind = kind;
    item.day = day;
    return item;
}

} // namespace

class TestDateArithmetic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextOccurrence_data() {
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<Day>("from");
        // An empty expected value means no occurrence exists.
        QTest::addColumn<std::optional<Day>>("expected");
        const auto birthday = [](Day day) {
            return dated(ItemKind::birthday, day);
        };

        QTest::newRow("day before")
            << birthday(Day(2000, 3, 10)) << Day(2024, 3, 9) << std::optional(Day(2024, 3, 10));
        // `from` is inclusive: the day itself is the occurrence, and the day after moves on to
        // next year.
        QTest::newRow("on the day")
            << birthday(Day(2000, 3, 10)) << Day(2024, 3, 10) << std::optional(Day(2024, 3, 10));
        QTest::newRow("day after")
            << birthday(Day(2000, 3, 10)) << Day(2024, 3, 11) << std::optional(Day(2025, 3, 10));
        // A 29 February birthday falls on 28 February in common years and on the 29th in leap
        // years.
        QTest::newRow("leap day in a common year")
            << birthday(Day(2000, 2, 29)) << Day(2023, 1, 1) << std::optional(Day(2023, 2, 28));
        QTest::newRow("leap day, next year is leap")
            << birthday(Day(2000, 2, 29)) << Day(2023, 3, 1) << std::optional(Day(2024, 2, 29));
        QTest::newRow("leap day on itself")
            << birthday(Day(2000, 2, 29)) << Day(2024, 2, 29) << std::optional(Day(2024, 2, 29));
        QTest::newRow("leap day, next year is common")
            << birthday(Day(2000, 2, 29)) << Day(2024, 3, 1) << std::optional(Day(2025, 2, 28));
        QTest::newRow("leap day from 28 February of a common year")
            << birthday(Day(2000, 2, 29)) << Day(2023, 2, 28) << std::optional(Day(2023, 2, 28));
        // 2100 is a common year, as centuries are leap only when divisible by 400, so the fallback
        // applies.
        QTest::newRow("century without leap day")
            << birthday(Day(2000, 2, 29)) << Day(2100, 1, 1) << std::optional(Day(2100, 2, 28));
        // While the stored date is still ahead, that date is the answer rather than an earlier
        // anniversary.
        QTest::newRow("stored date still ahead")
            << dated(ItemKind::anniversary, Day(2030, 5, 1)) << Day(2024, 6, 1)
            << std::optional(Day(2030, 5, 1));
        // Tasks don't recur: the stored day comes back even when it lies before `from`.
        QTest::newRow("task in the past") << dated(ItemKind::task, Day(2020, 1, 1))
                                          << Day(2024, 1, 1) << std::optional(Day(2020, 1, 1));
        QTest::newRow("task in the future") << dated(ItemKind::task, Day(2030, 1, 1))
                                            << Day(2024, 1, 1) << std::optional(Day(2030, 1, 1));
        QTest::newRow("task without day")
            << dated(ItemKind::task, std::nullopt) << Day(2024, 1, 1) << std::optional<Day>();
        QTest::newRow("birthday without day")
            << dated(ItemKind::birthday, std::nullopt) << Day(2024, 1, 1) << std::optional<Day>();
        // Results stop at year 9999: from 9999-12-31 a June birthday has nothing left, while a 31
        // December one lands on that very day.
        QTest::newRow("no year after 9999")
            << birthday(Day(1990, 6, 1)) << Day(9999, 12, 31) << std::optional<Day>();
        QTest::newRow("last day of 9999")
            << birthday(Day(1990, 12, 31)) << Day(9999, 12, 31) << std::optional(Day(9999, 12, 31));
        QTest::newRow("into 9999")
            << birthday(Day(1990, 6, 1)) << Day(9998, 12, 31) << std::optional(Day(9999, 6, 1));
        // A day that does not exist in its month is used unchanged.
        QTest::newRow("31 April stays")
            << birthday(Day(2000, 4, 31)) << Day(2024, 5, 1) << std::optional(Day(2025, 4, 31));
    }
    void nextOccurrence() {
        QFETCH(DayItem, item);
        QFETCH(Day, from);
        QFETCH(std::optional<Day>, expected);
        // UTC and New York must give the same day, since recurrence works on calendar dates, not
        // instants.
        for (const Calendar& calendar : {testing::utc(), testing::newYork()})
            QCOMPARE(DayLogic::nextOccurrence(item, from, calendar), expected);
    }

    // A lunar item recurs on the lunar month and day of its stored date.
    void lunarNextOccurrence_data() {
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<Day>("from");
        QTest::addColumn<std::optional<Day>>("expected");
        const auto lunar = [](ItemKind kind, Day day) {
            DayItem item = dated(kind, day);
            // Switching the calendar system is the only change from a Gregorian item.
            item.calendar = CalendarSystem::chinese;
            return item;
        };
        // Born on 中秋 (八月十五) 1990.
        const DayItem midAutumn = lunar(ItemKind::birthday, Day(1990, 10, 3));
        QTest::newRow("this year's 八月十五")
            << midAutumn << Day(2026, 1, 1) << std::optional(Day(2026, 9, 25));
        QTest::newRow("on the day")
            << midAutumn << Day(2026, 9, 25) << std::optional(Day(2026, 9, 25));
        // After this year's 中秋 the next one comes in the following lunar year, on 2027-09-15.
        QTest::newRow("day after: next lunar year")
            << midAutumn << Day(2026, 9, 26) << std::optional(Day(2027, 9, 15));
        // 2027-01-01 still lies in lunar 2026, so its 腊月初一, 8 January 2027, is the next one.
        QTest::newRow("from before 春节 the old lunar year counts")
            << lunar(ItemKind::birthday, Day(2000, 1, 7)) // 腊月初一 of 1999
            << Day(2027, 1, 1) << std::optional(Day(2027, 1, 8));
        // 闰六月初一 2025 comes back on 六月初一.
        const DayItem leapBorn = lunar(ItemKind::birthday, Day(2025, 7, 25));
        // The leap-month date itself counts while it is ahead or on `from`; after it the item
        // recurs in the ordinary 六月, e.g. 2026-07-14.
        QTest::newRow("leap month: stored day ahead")
            << leapBorn << Day(2025, 7, 20) << std::optional(Day(2025, 7, 25));
        QTest::newRow("leap month: the stored day itself")
            << leapBorn << Day(2025, 7, 25) << std::optional(Day(2025, 7, 25));
        QTest::newRow("leap month: ordinary month next year")
            << leapBorn << Day(2025, 7, 26) << std::optional(Day(2026, 7, 14));
        // 二月三十 2023; 二月 has 30 days in 2024 and 29 in 2025.
        const DayItem thirtieth = lunar(ItemKind::anniversary, Day(2023, 3, 21));
        QTest::newRow("三十 where the month has it")
            << thirtieth << Day(2024, 1, 1) << std::optional(Day(2024, 4, 8));
        // When the month has only 29 days, its last day stands in for 三十.
        QTest::newRow("三十 falls back to 廿九")
            << thirtieth << Day(2025, 1, 1) << std::optional(Day(2025, 3, 28));
        QTest::newRow("nothing before the stored day")
            << lunar(ItemKind::anniversary, Day(2030, 5, 1)) << Day(2024, 6, 1)
            << std::optional(Day(2030, 5, 1));
        // A stored day outside the table has no lunar date to recur on, so the result is empty.
        QTest::newRow("stored before the table") << lunar(ItemKind::birthday, Day(1899, 12, 31))
                                                 << Day(2024, 1, 1) << std::optional<Day>();
        QTest::newRow("stored after the table") << lunar(ItemKind::birthday, Day(2150, 1, 1))
                                                << Day(2024, 1, 1) << std::optional<Day>();
        // From 2100-10-01 no later 八月十五 lies within the table.
        QTest::newRow("no occurrence past the table")
            << midAutumn << Day(2100, 10, 1) << std::optional<Day>();
        QTest::newRow("a task keeps its own day")
            << lunar(ItemKind::task, Day(2020, 1, 1)) << Day(2024, 1, 1)
            << std::optional(Day(2020, 1, 1));
    }
    void lunarNextOccurrence() {
        QFETCH(DayItem, item);
        QFETCH(Day, from);
        QFETCH(std::optional<Day>, expected);
        // Lunar rows are checked in the New York calendar only.
        QCOMPARE(DayLogic::nextOccurrence(item, from, testing::newYork()), expected);
    }

    // The quick test of a day against a lunar item says what the next occurrence says, for
    // births in a leap month, on a 三十, in 腊月 and on 正月初一, over a decade of days.
    void lunarOccursOnMatchesNextOccurrence() {
        // Five stored dates, each compared against every day from 2020-01-01 to 2031-01-01.
        for (const Day stored : {Day(2025, 7, 25), Day(2023, 3, 21), Day(2000, 1, 7),
                                 Day(2024, 2, 10), Day(2021, 1, 3)}) {
            for (QDate date(2020, 1, 1); date <= QDate(2031, 1, 1); date = date.addDays(1)) {
                const Day day(date.year(), date.month(), date.day());
                // occursOn(stored, day) must be true exactly when the next occurrence counted from
                // that day is that day.
                QCOMPARE(LunarRecurrence::occursOn(stored, day),
                         LunarRecurrence::nextOccurrence(stored, day) == day);
            }
        }
        // A stored day before the table matches nothing.
        QVERIFY(!LunarRecurrence::occursOn(Day(1899, 1, 1), Day(2024, 1, 1)));
    }

    void days_data() {
        QTest::addColumn<Day>("from");
        QTest::addColumn<Day>("to");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<qint64>("expected");
        // A 23-hour or 25-hour day around a daylight-saving change still counts as one day.
        QTest::newRow("across spring forward")
            << Day(2024, 3, 9) << Day(2024, 3, 11) << "America/New_York" << qint64(2);
        QTest::newRow("across fall back")
            << Day(2024, 11, 2) << Day(2024, 11, 4) << "America/New_York" << qint64(2);
        // The result is signed: it is negative when `to` comes before `from`.
        QTest::newRow("backwards across spring forward")
            << Day(2024, 3, 11) << Day(2024, 3, 9) << "America/New_York" << qint64(-2);
        QTest::newRow("equal days")
            << Day(2024, 3, 10) << Day(2024, 3, 10) << "America/New_York" << qint64(0);
        // An impossible day on either side gives 0 rather than an error.
        QTest::newRow("invalid to") << Day(2024, 2, 1) << Day(2024, 2, 30) << "UTC" << qint64(0);
        QTest::newRow("invalid from") << Day(2024, 2, 30) << Day(2024, 2, 1) << "UTC" << qint64(0);
        QTest::newRow("leap year") << Day(2024, 1, 1) << Day(2025, 1, 1) << "UTC" << qint64(366);
        // 3652058 days separate the first and last days of the supported range.
        QTest::newRow("whole range")
            << Day(1, 1, 1) << Day(9999, 12, 31) << "UTC" << qint64(3652058);
        // Calendar dates count, not hours: only 24 hours passed, but the wall calendar moved on
        // by two dates.
        QTest::newRow("across the skipped day")
            << Day(2011, 12, 29) << Day(2011, 12, 31) << "Pacific/Apia" << qint64(2);
        // Apia skipped 30 December 2011, so that day cannot be placed and the count is 0, as for
        // an invalid day.
        QTest::newRow("to the skipped day")
            << Day(2011, 12, 29) << Day(2011, 12, 30) << "Pacific/Apia" << qint64(0);
        // A 30-minute shift in Lord Howe's offset does not change the day count.
        QTest::newRow("Lord Howe half-hour change")
            << Day(2024, 4, 6) << Day(2024, 4, 8) << "Australia/Lord_Howe" << qint64(2);
    }
    void days() {
        QFETCH(Day, from);
        QFETCH(Day, to);
        QFETCH(QString, zone);
        QFETCH(qint64, expected);
        // days takes `to` before `from`; the zone name is passed as a Latin-1 C string.
        QCOMPARE(DayLogic::days(to, from, testing::zone(zone.toLatin1().constData())), expected);
    }

    void noonOnChangeDays() {
        const Calendar calendar = testing::newYork();
        // On both 2024 New York change days, local noon must still be 12:00 on the same date,
        // since the clocks change in the early morning.
        for (Day day : {Day(2024, 3, 10), Day(2024, 11, 3)}) {
            const auto noon = DayLogic::detail::noon(day, calendar);
            QVERIFY(noon);
            const QDateTime local = noon->toTimeZone(calendar.timeZone());
            QCOMPARE(local.date(), QDate(int(day.year), int(day.month), int(day.day)));
            QCOMPARE(local.time(), QTime(12, 0));
        }
        // A day that does not exist has no noon.
        QVERIFY(!DayLogic::detail::noon(Day(2023, 2, 29), calendar));
    }

    void elapsed_data() {
        QTest::addColumn<std::optional<Day>>("day");
        QTest::addColumn<Day>("to");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("past") << std::optional(Day(2024, 1, 1)) << Day(2024, 1, 11)
                              << std::optional<qint64>(10);
        // The count is `to` minus the stored day, so a stored day still ahead gives a negative
        // number.
        QTest::newRow("ahead") << std::optional(Day(2024, 1, 1)) << Day(2023, 12, 31)
                               << std::optional<qint64>(-1);
        QTest::newRow("same day") << std::optional(Day(2024, 1, 1)) << Day(2024, 1, 1)
                                  << std::optional<qint64>(0);
        // An impossible stored day gives 0, while a missing day gives no value at all.
        QTest::newRow("invalid day")
            << std::optional(Day(2024, 2, 30)) << Day(2024, 3, 1) << std::optional<qint64>(0);
        QTest::newRow("no day") << std::optional<Day>() << Day(2024, 1, 1)
                                << std::optional<qint64>();
    }
    void elapsed() {
        QFETCH(std::optional<Day>, day);
        QFETCH(Day, to);
        QFETCH(std::optional<qint64>, expected);
        DayItem item = dated(ItemKind::anniversary, day);
        QCOMPARE(DayLogic::elapsed(item, to, testing::newYork()), expected);
        // A lunar anniversary still counts plain days.
        item.calendar = CalendarSystem::chinese;
        QCOMPARE(DayLogic::elapsed(item, to, testing::newYork()), expected);
    }
};

// Builds a main that runs every slot without a GUI application.
QTEST_GUILESS_MAIN(TestDateArithmetic)
#include "tst_datearithmetic.moc"
