/*
 * Checks the official holiday arrangement table: which days are off, which weekend days are
 * worked, their notice names, and whether a day is a working day. `wholeYear` replays a whole
 * notice day by day, and `lookUp` probes single days, including days in December filed under the
 * next year's notice and years with no data. `everyBuiltInYearIsPlausible` checks rules that hold
 * for all built-in years. The last test checks that `withYear` builds a new arrangement and leaves
 * the built-in one unchanged.
 */
#include "model/holidays/HolidayArrangement.h"
#include "support/ModelPrinting.h"

#include <QDate>
#include <QSet>
#include <QTest>

using namespace kelmo;

// Registering the enum lets HolidayStatus be used as a data column.
Q_DECLARE_METATYPE(HolidayStatus)

namespace {

Day day(const QDate& date) {
    return Day(date.year(), date.month(), date.day());
}

// Converts ISO "yyyy-MM-dd" text to a Day by way of QDate.
Day parsed(const QString& text) {
    return day(QDate::fromString(text, Qt::ISODate));
}

// "2027-02-05..2027-02-13" or one day.
QSet<Day> days(const QStringList& spans) {
    // Each span is either one date or "first..last", both ends inclusive: "2025-01-28..2025-02-04"
    // adds 8 days. A single date splits into one element, so its first and last ends are the same.
    QSet<Day> set;
    for (const QString& span : spans) {
        const QStringList ends = span.split(QStringLiteral(".."));
        QDate date = QDate::fromString(ends.first(), Qt::ISODate);
        const QDate last = QDate::fromString(ends.last(), Qt::ISODate);
        // Q_ASSERT only fires in debug builds; a malformed span in a release build makes the loop
        // below add nothing.
        Q_ASSERT(date.isValid() && last.isValid());
        for (; date <= last; date = date.addDays(1))
            set.insert(day(date));
    }
    return set;
}

} // namespace

class TestHolidayArrangement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every day of a year, and the end of the year before, against the notice.
    void wholeYear_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QStringList>("worked");
        QTest::newRow("2025") << 2025
                              << QStringList{"2025-01-01",
                                             "2025-01-28..2025-02-04",
                                             "2025-04-04..2025-04-06",
                                             "2025-05-01..2025-05-05",
                                             "2025-05-31..2025-06-02",
                                             "2025-10-01..2025-10-08"}
                              << QStringList{"2025-01-26", "2025-02-08", "2025-04-27", "2025-09-28",
                                             "2025-10-11"};
        QTest::newRow("2027") << 2027
                              << QStringList{"2027-01-01..2027-01-03",
                                             "2027-02-05..2027-02-13",
                                             "2027-04-03..2027-04-05",
                                             "2027-05-01..2027-05-05",
                                             "2027-06-09",
                                             "2027-09-15",
                                             "2027-10-01..2027-10-07"}
                              << QStringList{"2027-01-31", "2027-02-14", "2027-05-08", "2027-09-26",
                                             "2027-10-09"};
    }
    void wholeYear() {
        QFETCH(int, year);
        QFETCH(QStringList, off);
        QFETCH(QStringList, worked);
        const HolidayArrangement& arrangement = HolidayArrangement::builtIn();
        QVERIFY(arrangement.knowsYear(year));
        const QSet<Day> offDays = days(off);
        const QSet<Day> workedDays = days(worked);
        // The loop starts on 1 December of the year before, because a notice can file days in that
        // December, such as 2022-12-31 under 元旦 2023. Those days are also checked to be ordinary
        // when the notice lists none.
        for (QDate date(year - 1, 12, 1); date <= QDate(year, 12, 31); date = date.addDays(1)) {
            const Day d = day(date);
            // A day in both lists would count as off; the plausibility test below checks that no
            // notice lists a day twice.
            const HolidayStatus expected = offDays.contains(d)      ? HolidayStatus::dayOff
                                           : workedDays.contains(d) ? HolidayStatus::workday
                                                                    : HolidayStatus::ordinary;
            // QFAIL is used instead of QCOMPARE so that the message names the date. The statuses
            // are printed as their integer values.
            if (arrangement.status(d) != expected)
                QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                     .arg(d.key())
                                     .arg(int(arrangement.status(d)))
                                     .arg(int(expected))));
            // Qt numbers Monday as 1 and Sunday as 7, so 1–5 are weekdays. A worked Saturday such
            // as 2025-10-11 is working, a weekday off such as 2025-10-08 is not, and an ordinary
            // day follows the week.
            const bool weekday = date.dayOfWeek() <= 5;
            const bool working = expected == HolidayStatus::workday ||
                                 (expected == HolidayStatus::ordinary && weekday);
            // For a year the table knows, isWorkingDay always holds a value.
            QCOMPARE(arrangement.isWorkingDay(d), std::optional<bool>(working));
        }
    }

    void lookUp_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<HolidayStatus>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("yearKnown");
        // The optional is empty when the day's own year is unknown to the table.
        QTest::addColumn<std::optional<bool>>("working");
        const auto off = HolidayStatus::dayOff;
        const auto work = HolidayStatus::workday;
        const auto ordinary = HolidayStatus::ordinary;
        // The name is the notice a day belongs to, so a worked Sunday is named after the holiday
        // it makes up for.
        QTest::newRow("除夕 2027") << "2027-02-05" << off << "春节" << true << std::optional(false);
        QTest::newRow("班 on a Sunday")
            << "2027-01-31" << work << "春节" << true << std::optional(true);
        QTest::newRow("班 on a Saturday")
            << "2025-10-11" << work << "国庆节、中秋节" << true << std::optional(true);
        QTest::newRow("休 on a weekday")
            << "2025-10-08" << off << "国庆节、中秋节" << true << std::optional(false);
        QTest::newRow("ordinary Sunday")
            << "2027-02-21" << ordinary << "" << true << std::optional(false);
        QTest::newRow("ordinary Monday")
            << "2027-02-15" << ordinary << "" << true << std::optional(true);
        QTest::newRow("next year's 元旦 in December")
            << "2022-12-31" << off << "元旦" << true << std::optional(false);
        QTest::newRow("next year's 班 in December")
            << "2018-12-29" << work << "元旦" << true << std::optional(true);
        QTest::newRow("lengthened 春节 2020")
            << "2020-02-01" << off << "春节" << true << std::optional(false);
        QTest::newRow("a notice of its own, 2015")
            << "2015-09-04" << off << "抗战胜利纪念日" << true << std::optional(false);
        // 2007-12-31 is filed under the 2008 notice, so it has a status and a name, yet 2007
        // itself is not a known year. isWorkingDay therefore gives no answer even though the
        // status is dayOff.
        QTest::newRow("first notice, in 2007")
            << "2007-12-31" << off << "元旦" << false << std::optional<bool>();
        // Beyond the table a day is ordinary with no name, and isWorkingDay has no value.
        QTest::newRow("year with no data")
            << "2030-10-01" << ordinary << "" << false << std::optional<bool>();
        QTest::newRow("year before the table")
            << "2007-10-01" << ordinary << "" << false << std::optional<bool>();
    }
    void lookUp() {
        QFETCH(QString, date);
        QFETCH(HolidayStatus, status);
        QFETCH(QString, name);
        QFETCH(bool, yearKnown);
        QFETCH(std::optional<bool>, working);
        const HolidayArrangement& arrangement = HolidayArrangement::builtIn();
        const Day d = parsed(date);
        QCOMPARE(arrangement.status(d), status);
        const auto entry = arrangement.find(d);
        // find returns an entry exactly when the status is something other than ordinary.
        QCOMPARE(entry.has_value(), status != HolidayStatus::ordinary);
        QCOMPARE(entry ? entry->name : QString(), name);
        QCOMPARE(arrangement.knowsYear(int(d.year)), yearKnown);
        QCOMPARE(arrangement.isWorkingDay(d), working);
    }

    // Facts every notice obeys: a worked day is a weekend day, no day is both, and no day lies
    // more than a month outside its notice's year.
    void everyBuiltInYearIsPlausible() {
        const HolidayArrangement& arrangement = HolidayArrangement::builtIn();
        QList<int> expectedYears;
        // The built-in years must be 2008 to 2027 with no gap, in ascending order, since the lists
        // are compared element by element.
        for (int year = 2008; year <= 2027; ++year)
            expectedYears.append(year);
        QCOMPARE(arrangement.years(), expectedYears);
        QSet<Day> seen;
        for (int year : expectedYears) {
            const QList<HolidayDay> entries = arrangement.daysOfYear(year);
            // Twenty is a floor that any complete year clears; a smaller count points to a lost or
            // truncated notice.
            QVERIFY2(entries.size() >= 20, qPrintable(QString::number(year)));
            for (const HolidayDay& entry : entries) {
                const QDate date = *entry.day.gregorianDate();
                // seen spans all years, so a December day may not appear both in its own year's
                // notice and in the next year's.
                QVERIFY2(!seen.contains(entry.day), qPrintable(entry.day.key()));
                seen.insert(entry.day);
                // Entries may start at most one month early, on 1 December of the year before, and
                // never run past the notice's own year.
                QVERIFY2(date >= QDate(year - 1, 12, 1) && date <= QDate(year, 12, 31),
                         qPrintable(entry.day.key()));
                QVERIFY(!entry.name.isEmpty());
                if (entry.status == HolidayStatus::workday)
                    QVERIFY2(date.dayOfWeek() >= 6, qPrintable(entry.day.key()));
                // Looking an entry up again must return it unchanged, name included.
                QCOMPARE(arrangement.find(entry.day), std::optional(entry));
            }
        }
    }

    void aYearReadFromAFileReplacesTheBuiltInOne() {
        const HolidayArrangement& builtIn = HolidayArrangement::builtIn();
        // withYear returns a new arrangement in which 2027 holds only these two entries.
        const HolidayArrangement replaced =
            builtIn.withYear(2027, {{Day(2027, 1, 2), HolidayStatus::workday, "元旦"},
                                    {Day(2026, 12, 31), HolidayStatus::dayOff, "元旦"}});
        // 2027-02-05 was off in the built-in table; replacing the year drops all its old entries,
        // so the day is now ordinary.
        QCOMPARE(replaced.status(Day(2027, 2, 5)), HolidayStatus::ordinary);
        QCOMPARE(replaced.status(Day(2027, 1, 2)), HolidayStatus::workday);
        QCOMPARE(replaced.status(Day(2026, 12, 31)), HolidayStatus::dayOff);
        // 2026 is a different notice, so its days are kept.
        QCOMPARE(replaced.status(Day(2026, 2, 15)), HolidayStatus::dayOff);
        // daysOfYear returns entries by date, not in the order given: 2026-12-31 comes first.
        QCOMPARE(replaced.daysOfYear(2027).first().day, Day(2026, 12, 31));
        // An empty arrangement knows no years. Adding a year with no entries still marks it known,
        // so Monday 2028-01-03 is a plain working day, while 2027 stays unknown.
        const HolidayArrangement added = HolidayArrangement().withYear(2028, {});
        QVERIFY(added.knowsYear(2028));
        QCOMPARE(added.isWorkingDay(Day(2028, 1, 3)), std::optional(true));
        QVERIFY(!added.knowsYear(2027));
        // The built-in table itself is untouched.
        QCOMPARE(builtIn.status(Day(2027, 2, 5)), HolidayStatus::dayOff);
    }
};

QTEST_APPLESS_MAIN(TestHolidayArrangement)
#include "tst_holiday_arrangement.moc"
