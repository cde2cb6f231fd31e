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
        QTest::newRow("time after the repeated hour")
            << "America/New_York" << QDate(2024, 11, 3) << QTime(2, 0) << "2024-11-03T07:00:00Z";
        QTest::newRow("noon on a change day")
            << "America/New_York" << QDate(2024, 3, 10) << QTime(12, 0) << "2024-03-10T16:00:00Z";
        QTest::newRow("invalid date") << "UTC" << QDate(2023, 2, 29) << QTime(12, 0) << "";
        QTest::newRow("first day")
            << "UTC" << QDate(1, 1, 1) << QTime(0, 0) << "0001-01-01T00:00:00Z";
    }
    void instant() {
        QFETCH(QString, zone);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        const auto result = testing::zone(zone.toLatin1().constData()).instant(date, time);
        if (expected.isEmpty()) {
            QVERIFY(!result);
        } else {
            QVERIFY(result);
            QCOMPARE(result->toUTC(), QDateTime::fromString(expected, Qt::ISODate));
        }
    }

    // The quick answer must agree with the full one on every day near the changes of offset.
    void containsAgreesWithStartOfDay_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("New York") << "America/New_York" << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("Havana") << "America/Havana" << QDate(2023, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("Apia") << "Pacific/Apia" << QDate(2011, 12, 1) << QDate(2012, 1, 31);
        QTest::newRow("Kwajalein")
            << "Pacific/Kwajalein" << QDate(1993, 8, 1) << QDate(1993, 8, 31);
        QTest::newRow("Lord Howe")
            << "Australia/Lord_Howe" << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    }
    void containsAgreesWithStartOfDay() {
        QFETCH(QString, zone);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const Calendar calendar = testing::zone(zone.toLatin1().constData());
        int skipped = 0;
        for (QDate date = first; date <= last; date = date.addDays(1)) {
            const auto start = calendar.startOfDay(date);
            const bool full = start && calendar.dateOf(*start) == date;
            QVERIFY2(calendar.contains(date) == full, qPrintable(date.toString(Qt::ISODate)));
            skipped += full ? 0 : 1;
        }
        QCOMPARE(skipped, zone == "Pacific/Apia" || zone == "Pacific/Kwajalein" ? 1 : 0);
    }

    void localMSecs() {
        const Calendar calendar = testing::newYork();
        // 02:30 is skipped on 10 March 2024; the wall clock then reads 03:00.
        QCOMPARE(calendar.localMSecs(QDate(2024, 3, 10), QTime(2, 30)),
                 QDateTime(QDate(2024, 3, 10), QTime(3, 0), Qt::UTC).toMSecsSinceEpoch());
        QCOMPARE(calendar.localMSecs(QDate(2024, 3, 10), QTime(12, 0)),
                 QDateTime(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
        QVERIFY(!calendar.localMSecs(QDate(), QTime(12, 0)));
    }

    void dateOf() {
        const Calendar tokyo = testing::zone("Asia/Tokyo");
        QCOMPARE(tokyo.dateOf(QDateTime::fromString("2024-12-31T15:00:00Z", Qt::ISODate)),
                 QDate(2025, 1, 1));
        QCOMPARE(tokyo.dateOf(QDateTime::fromString("2024-12-31T14:59:59Z", Qt::ISODate)),
                 QDate(2024, 12, 31));
        QVERIFY(!tokyo.dateOf(QDateTime()).isValid());
    }
};

QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
