/*
 * Tests the Day value type: it stores fields as given, orders by year then month then day, hashes
 * for QSet and std::unordered_set, and prints as a padded key. It also tests date(), which gives
 * the instant a day starts in a zone, and fromInstant, which turns an instant back into a local
 * day. These cover skipped or repeated midnights and a day the zone left out. It also checks that
 * today() and Calendar::current() follow the TZ variable. utcInstant parses the expected ISO
 * strings of the rows.
 */
#include "model/Day.h"
#include "support/ModelPrinting.h"

#include <QSet>
#include <QTest>
#include <limits>
#include <unordered_set>

using namespace kelmo;

namespace {

// A trailing Z makes the result a UTC instant; the assert catches a mistyped row in debug builds.
QDateTime utcInstant(const char* iso) {
    QDateTime instant = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    Q_ASSERT(instant.isValid());
    return instant;
}

} // namespace

class TestDay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Impossible fields like 30 February are kept; only conversions such as date() reject them.
    void constructionValidatesNothing() {
        const Day impossible(2023, 2, 30);
        QCOMPARE(impossible.year, 2023);
        QCOMPARE(impossible.month, 2);
        QCOMPARE(impossible.day, 30);
    }

    void equalityAndHash() {
        QCOMPARE(Day(2024, 3, 5), Day(2024, 3, 5));
        QVERIFY(Day(2024, 3, 5) != Day(2024, 5, 3));
        QCOMPARE(qHash(Day(2024, 3, 5)), qHash(Day(2024, 3, 5)));
        // Day(3, 5, 2024) has year 3 and day 2024, distinct from the rest, so four entries give a
        // set of three.
        const QSet<Day> set{Day(2024, 3, 5), Day(2024, 3, 5), Day(2024, 5, 3), Day(3, 5, 2024)};
        QCOMPARE(set.size(), 3);
        // std::unordered_set needs a std::hash for Day, and equal days must merge there too.
        const std::unordered_set<Day> std{Day(1, 1, 1), Day(1, 1, 1), Day(1, 1, 2)};
        QCOMPARE(std.size(), 2u);
    }

    void order_data() {
        QTest::addColumn<Day>("earlier");
        QTest::addColumn<Day>("later");
        QTest::newRow("day") << Day(2024, 1, 30) << Day(2024, 1, 31);
        QTest::newRow("month before larger day") << Day(2024, 1, 31) << Day(2024, 2, 1);
        QTest::newRow("year before larger month") << Day(2024, 12, 31) << Day(2025, 1, 1);
        QTest::newRow("numeric, not textual") << Day(999, 1, 1) << Day(1000, 1, 1);
        // Negative years sort before year 0.
        QTest::newRow("negative year") << Day(-1, 12, 31) << Day(0, 1, 1);
    }
    void order() {
        QFETCH(Day, earlier);
        QFETCH(Day, later);
        QVERIFY(earlier < later);
        QVERIFY(!(later < earlier));
        QVERIFY(later > earlier);
        QVERIFY(earlier <= earlier);
    }

    void key_data() {
        QTest::addColumn<Day>("day");
        QTest::addColumn<QString>("key");
        QTest::newRow("padded month and day") << Day(2024, 3, 5) << "2024-03-05";
        QTest::newRow("end of year") << Day(2024, 12, 31) << "2024-12-31";
        // Years are padded to four digits but never cut, so 12345 keeps five; month 13 and day 32
        // print unchecked.
        QTest::newRow("short year") << Day(7, 3, 5) << "0007-03-05";
        QTest::newRow("five-digit year") << Day(12345, 1, 1) << "12345-01-01";
        QTest::newRow("out-of-range fields kept") << Day(2024, 13, 32) << "2024-13-32";
    }
    void key() {
        QFETCH(Day, day);
        QFETCH(QString, key);
        QCOMPARE(day.key(), key);
    }

    void date_data() {
        QTest::addColumn<Day>("day");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("start"); // UTC, empty for nothing

        QTest::newRow("leap day") << Day(2024, 2, 29) << "UTC"
                                  << "2024-02-29T00:00:00Z";
        // New York is UTC-5 in February, so its midnight is 05:00Z.
        QTest::newRow("leap day in New York") << Day(2024, 2, 29) << "America/New_York"
                                              << "2024-02-29T05:00:00Z";
        // Days missing from the Gregorian calendar, years outside 1 to 9999, fields out of range
        // and extreme qint64 values all give no start.
        QTest::newRow("30 February") << Day(2024, 2, 30) << "UTC"
                                     << "";
        QTest::newRow("29 February, common year") << Day(2023, 2, 29) << "UTC"
                                                  << "";
        QTest::newRow("31 April") << Day(2024, 4, 31) << "UTC"
                                  << "";
        QTest::newRow("year 0") << Day(0, 1, 1) << "UTC"
                                << "";
        QTest::newRow("year 10000") << Day(10000, 1, 1) << "UTC"
                                    << "";
        QTest::newRow("negative year") << Day(-1, 1, 1) << "UTC"
                                       << "";
        QTest::newRow("month 0") << Day(2024, 0, 1) << "UTC"
                                 << "";
        QTest::newRow("month 13") << Day(2024, 13, 1) << "UTC"
                                  << "";
        QTest::newRow("day 0") << Day(2024, 1, 0) << "UTC"
                               << "";
        QTest::newRow("day 32") << Day(2024, 1, 32) << "UTC"
                                << "";
        QTest::newRow("huge year") << Day(std::numeric_limits<qint64>::max(), 1, 1) << "UTC"
                                   << "";
        QTest::newRow("huge month") << Day(2024, std::numeric_limits<qint64>::min(), 1) << "UTC"
                                    << "";
        // Both ends of the supported range have a start.
        QTest::newRow("first day") << Day(1, 1, 1) << "UTC"
                                   << "0001-01-01T00:00:00Z";
        QTest::newRow("last day") << Day(9999, 12, 31) << "UTC"
                                  << "9999-12-31T00:00:00Z";
        // On the spring-forward day New York's midnight still exists, in standard time.
        QTest::newRow("day of a daylight-saving change") << Day(2024, 3, 10) << "America/New_York"
                                                         << "2024-03-10T05:00:00Z";
        // Midnight skipped: the day begins at 01:00 daylight time.
        QTest::newRow("midnight skipped") << Day(2024, 3, 10) << "America/Havana"
                                          << "2024-03-10T05:00:00Z";
        // Midnight twice: the first one, still in daylight time.
        QTest::newRow("midnight repeated") << Day(2023, 11, 5) << "America/Havana"
                                           << "2023-11-05T04:00:00Z";
        // The whole of 30 December 2011 was skipped when Samoa crossed the date line.
        QTest::newRow("day skipped by the zone") << Day(2011, 12, 30) << "Pacific/Apia"
                                                 << "";
        // 31 December began at local midnight at UTC+14, which is 10:00Z on the 30th.
        QTest::newRow("day after the skipped one") << Day(2011, 12, 31) << "Pacific/Apia"
                                                   << "2011-12-30T10:00:00Z";
    }
    void date() {
        QFETCH(Day, day);
        QFETCH(QString, zone);
        QFETCH(QString, start);
        const auto result = day.date(testing::zone(zone.toLatin1().constData()));
        if (start.isEmpty()) {
            // On failure, the message shows the start that should not have existed.
            QVERIFY2(!result, qPrintable(result ? result->toString(Qt::ISODate) : QString()));
        } else {
            QVERIFY(result);
            QCOMPARE(result->toUTC(), utcInstant(start.toLatin1().constData()));
        }
    }

    void fromInstant_data() {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<Day>("day");
        QTest::newRow("evening before in New York")
            << utcInstant("2024-01-01T04:59:59Z") << "America/New_York" << Day(2023, 12, 31);
        QTest::newRow("midnight in New York")
            << utcInstant("2024-01-01T05:00:00Z") << "America/New_York" << Day(2024, 1, 1);
        // Kolkata is UTC+5:30, so its date turns over at 18:30Z.
        QTest::newRow("half-hour zone, before")
            << utcInstant("2024-01-01T18:29:59Z") << "Asia/Kolkata" << Day(2024, 1, 1);
        QTest::newRow("half-hour zone, after")
            << utcInstant("2024-01-01T18:30:00Z") << "Asia/Kolkata" << Day(2024, 1, 2);
        // 06:59:59Z is 01:59:59 standard time, a minute before the change, still 10 March.
        QTest::newRow("hour before the change")
            << utcInstant("2024-03-10T06:59:59Z") << "America/New_York" << Day(2024, 3, 10);
        // An invalid QDateTime maps to 1970-01-01.
        QTest::newRow("no instant") << QDateTime() << "UTC" << Day(1970, 1, 1);
    }
    void fromInstant() {
        QFETCH(QDateTime, instant);
        QFETCH(QString, zone);
        QFETCH(Day, day);
        QCOMPARE(Day::fromInstant(instant, testing::zone(zone.toLatin1().constData())), day);
    }

    void dateAndFromInstantAgree() {
        const Calendar calendar = testing::newYork();
        // date and fromInstant must invert each other at the start of a day, and one millisecond
        // earlier must fall on an earlier day, on change days and at both range ends.
        for (Day day : {Day(2024, 3, 10), Day(2024, 11, 3), Day(1, 1, 1), Day(9999, 12, 31)}) {
            const auto start = day.date(calendar);
            QVERIFY(start);
            QCOMPARE(Day::fromInstant(*start, calendar), day);
            QCOMPARE(Day::fromInstant(start->addMSecs(-1), calendar) < day, true);
        }
    }

    void todayIsTheDayOfNow() {
        const Calendar calendar = testing::zone("Pacific/Kiritimati");
        // Reading the day before and after today() allows for midnight passing mid-test;
        // Kiritimati, at UTC+14, has a local date that differs from UTC's for much of the day.
        const Day before = Day::fromInstant(QDateTime::currentDateTimeUtc(), calendar);
        const Day today = Day::today(calendar);
        const Day after = Day::fromInstant(QDateTime::currentDateTimeUtc(), calendar);
        QVERIFY(today == before || today == after);
    }

    void currentCalendarFollowsTheSystemZone() {
        // isNull tells an unset TZ from an empty one, so the variable can be restored as it was.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "Asia/Tokyo");
        // Calendar::current() must read the system zone on each call, since TZ changes between
        // calls.
        const QByteArray first = Calendar::current().timeZone().id();
        qputenv("TZ", "America/New_York");
        const QByteArray second = Calendar::current().timeZone().id();
        qputenv("TZ", "Nowhere/Unknown");
        const Calendar unknown = Calendar::current();
        // TZ is restored before any check, because a failing QCOMPARE returns from the slot early.
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        QCOMPARE(first, QByteArray("Asia/Tokyo"));
        QCOMPARE(second, QByteArray("America/New_York"));
        // An unknown zone name still gives a valid zone, at offset 0 from UTC, in which days
        // convert.
        QVERIFY(unknown.timeZone().isValid());
        QCOMPARE(unknown.timeZone().offsetFromUtc(QDateTime::currentDateTimeUtc()), 0);
        QVERIFY(Day(2024, 2, 29).date(unknown));
    }
};

QTEST_GUILESS_MAIN(TestDay)
#include "tst_day.moc"
