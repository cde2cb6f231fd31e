/*
 * Tests Calendar against Qt's own time-zone conversions. instant() is checked on ordinary,
 * skipped, repeated and invalid wall times, and dateOf() across midnight. contains() and
 * localMSecs() are checked day by day against answers built from startOfDay, dateOf and
 * offsetFromUtc. Zones come from testing::zone, so a missing zone stops the run instead of letting
 * it pass.
 */
#include "model/Calendar.h"
#include "support/ModelPrinting.h"

#include <QTest>

using namespace kelmo;

class TestCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void instant_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected"); // UTC, empty for nothing

        QTest::newRow("ordinary noon")
            << "America/New_York" << QDate(2024, 7, 1) << QTime(12, 0) << "2024-07-01T16:00:00Z";
        // 02:30 does not exist on 10 March 2024: the next existing time is 03:00 daylight time.
        QTest::newRow("skipped time gives the change")
            << "America/New_York" << QDate(2024, 3, 10) << QTime(2, 30) << "2024-03-10T07:00:00Z";
        // 01:30 exists twice on 3 November 2024: the first is still daylight time.
        QTest::newRow("repeated time gives the first")
            << "America/New_York" << QDate(2024, 11, 3) << QTime(1, 30) << "2024-11-03T05:30:00Z";
        // 02:00 on that day comes after the repeated hour, so it is standard time: 02:00 plus five
        // hours is 07:00 UTC.
        QTest::newRow("time after the repeated hour")
            << "America/New_York" << QDate(2024, 11, 3) << QTime(2, 0) << "2024-11-03T07:00:00Z";
        // Noon on a change day already uses daylight time, four hours behind UTC.
        QTest::newRow("noon on a change day")
            << "America/New_York" << QDate(2024, 3, 10) << QTime(12, 0) << "2024-03-10T16:00:00Z";
        // 29 February 2023 does not exist, so instant() must give nothing rather than a day in
        // March.
        QTest::newRow("invalid date") << "UTC" << QDate(2023, 2, 29) << QTime(12, 0) << "";
        QTest::newRow("first day")
            << "UTC" << QDate(1, 1, 1) << QTime(0, 0) << "0001-01-01T00:00:00Z";
    }
    void instant() {
        QFETCH(QString, zone);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        // The zone name is passed as Latin-1, which every zone name in these rows fits.
        const auto result = testing::zone(zone.toLatin1().constData()).instant(date, time);
        if (expected.isEmpty()) {
            QVERIFY(!result);
        } else {
            QVERIFY(result);
            QCOMPARE(result->toUTC(), QDateTime::fromString(expected, Qt::ISODate));
        }
    }

    // The quick answers must agree with the full ones on every day near the changes of offset,
    // in years the zone's rules work out as well as in years of its recorded history.
    void quickAnswersAgreeWithFullOnes_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("skippedDays");
        const auto row = [](const char* name, const char* zone, QDate first, QDate last,
                            int skipped) {
            QTest::newRow(name) << QString::fromLatin1(zone) << first << last << skipped;
        };
        row("New York", "America/New_York", QDate(2024, 1, 1), QDate(2024, 12, 31), 0);
        row("New York, rules of 2100", "America/New_York", QDate(2099, 12, 1), QDate(2101, 1, 31),
            0);
        row("New York, last years", "America/New_York", QDate(9998, 1, 1), QDate(9999, 12, 31), 0);
        row("Havana", "America/Havana", QDate(2023, 1, 1), QDate(2024, 12, 31), 0);
        // skippedDays is the number of days in the range for which the full check finds no day:
        // either no start, or a start dated another day.
        row("Apia", "Pacific/Apia", QDate(2011, 12, 1), QDate(2012, 1, 31), 1);
        row("Kwajalein", "Pacific/Kwajalein", QDate(1993, 8, 1), QDate(1993, 8, 31), 1);
        row("Kiritimati", "Pacific/Kiritimati", QDate(1994, 12, 1), QDate(1995, 1, 31), 1);
        row("Manila", "Asia/Manila", QDate(1844, 12, 1), QDate(1845, 1, 31), 1);
        // A day that occurs twice still counts as present, since its start falls on that same
        // date.
        row("Sitka, a day twice", "America/Sitka", QDate(1867, 10, 1), QDate(1867, 10, 31), 0);
        row("Lord Howe", "Australia/Lord_Howe", QDate(2024, 1, 1), QDate(2024, 12, 31), 0);
        row("Shanghai", "Asia/Shanghai", QDate(1986, 1, 1), QDate(1991, 12, 31), 0);
        row("Dublin", "Europe/Dublin", QDate(2024, 1, 1), QDate(2024, 12, 31), 0);
        row("UTC, first days", "UTC", QDate(1, 1, 1), QDate(1, 2, 28), 0);
        row("UTC, last days", "UTC", QDate(9999, 11, 1), QDate(9999, 12, 31), 0);
    }
    void quickAnswersAgreeWithFullOnes() {
        QFETCH(QString, zone);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, skippedDays);
        const Calendar calendar = testing::zone(zone.toLatin1().constData());
        int skipped = 0;
        for (QDate date = first; date <= last; date = date.addDays(1)) {
            const auto start = calendar.startOfDay(date);
            // The full answer: the day exists if it has a start and that start falls on the same
            // date.
            const bool full = start && calendar.dateOf(*start) == date;
            QVERIFY2(calendar.contains(date) == full, qPrintable(date.toString(Qt::ISODate)));
            skipped += full ? 0 : 1;
            // The wall clock of the instant that instant() gives.
            for (const QTime time : {QTime(0, 0), QTime(2, 30), QTime(12, 0)}) {
                // localMSecs must equal the instant's milliseconds plus the offset in seconds
                // times 1000, or both must be nothing. For example, New York on 10 March 2024 at
                // 02:30 gives the instant 07:00Z with offset −14 400 s, so the wall reading is
                // 03:00.
                const auto instant = calendar.instant(date, time);
                std::optional<qint64> wall;
                if (instant) {
                    const int offset = calendar.timeZone().offsetFromUtc(*instant);
                    wall = instant->toMSecsSinceEpoch() + 1000 * qint64(offset);
                }
                QVERIFY2(calendar.localMSecs(date, time) == wall,
                         qPrintable(date.toString(Qt::ISODate) + time.toString()));
            }
        }
        // Ties each row to its expected number of missing days, so agreement between contains()
        // and the full answer is not enough on its own.
        QCOMPARE(skipped, skippedDays);
    }

    void localMSecs() {
        const Calendar calendar = testing::newYork();
        // 02:30 is skipped on 10 March 2024; the wall clock then reads 03:00.
        QCOMPARE(calendar.localMSecs(QDate(2024, 3, 10), QTime(2, 30)),
                 QDateTime(QDate(2024, 3, 10), QTime(3, 0), Qt::UTC).toMSecsSinceEpoch());
        QCOMPARE(calendar.localMSecs(QDate(2024, 3, 10), QTime(12, 0)),
                 QDateTime(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
        // An invalid date gives nothing.
        QVERIFY(!calendar.localMSecs(QDate(), QTime(12, 0)));
    }

    void dateOf() {
        const Calendar tokyo = testing::zone("Asia/Tokyo");
        // Tokyo is nine hours ahead of UTC: 15:00Z on 31 December is midnight on 1 January, and
        // one second earlier is still 31 December.
        QCOMPARE(tokyo.dateOf(QDateTime::fromString("2024-12-31T15:00:00Z", Qt::ISODate)),
                 QDate(2025, 1, 1));
        QCOMPARE(tokyo.dateOf(QDateTime::fromString("2024-12-31T14:59:59Z", Qt::ISODate)),
                 QDate(2024, 12, 31));
        // An invalid QDateTime gives an invalid date.
        QVERIFY(!tokyo.dateOf(QDateTime()).isValid());
    }
};

QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
