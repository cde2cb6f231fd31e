/*
 * Checks the importer against calendar files from public sources. Each data row names a file and
 * gives the items it must yield, the change lines and the skip lines its findings must produce.
 * described() flattens every imported entry to one comparable line. Each file is decoded with the
 * Shanghai calendar and a fixed import time, so day boundaries and judgements of what is already
 * past are the same on every run.
 */
#include "storage/ical/CalendarImport.h"
#include "support/StorageFixtures.h"

#include <QTest>
#include <QTimeZone>

using namespace kelmo;

namespace {

// Timed values are placed on the local day of this zone, so a UTC time late in the evening lands
// on the next day here.
const Calendar shanghai(QTimeZone("Asia/Shanghai"));
// 8 May 2026.
constexpr Timestamp importTime = 800000000.0;

// "kind day title", "done" after a completed task, one per item in file order.
QStringList described(const CalendarImport::Result& result) {
    QStringList items;
    for (const CalendarImport::Entry& entry : result.entries) {
        const DayItem& item = entry.item;
        // An item without a day shows "-" in place of its date, as in the to-do row "task - Submit
        // Quebec Income Tax Return for 2006 done".
        QString line =
            rawValue(item.kind) + u' ' + (item.day ? item.day->key() : u"-"_qs) + u' ' + item.title;
        // The calendar system is appended only when it is not Gregorian, which is why the Chinese
        // New Year row ends in "chinese".
        if (item.calendar != CalendarSystem::gregorian)
            line += u' ' + rawValue(item.calendar);
        if (item.isCompleted())
            line += u" done"_qs;
        items << line;
    }
    return items;
}

} // namespace

// Calendar files from public sources (data/calendars/README.md says where each comes from),
// each with what it must give.
class CalendarCorpusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds the file under the calendars data folder, the described items in file order,
    // and the exact change and skip lines in the order the findings give them.
    void publicFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("skipped");
        QTest::newRow("RFC 5545 examples")
            << "rfc5545-examples.ics"
            << QStringList{"task 1997-09-04 Annual Employee Review",
                           "anniversary 1997-11-02 Our Blissful Anniversary",
                           "task 2007-06-28 Festival International de Jazz de Montreal",
                           "task 2007-05-01 Submit Quebec Income Tax Return for 2006",
                           "task 2007-07-09 Submit Revised Internet-Draft done"}
            << QStringList{"2 项有具体时间，导入后只保留日期。",
                           "1 项跨越 11 天，导入为 11 天中的第一天。"}
            << QStringList{"日志（VJOURNAL） 1 项"};
        QTest::newRow("RFC 7529 Chinese New Year")
            << "rfc7529-chinese-new-year.ics"
            << QStringList{"anniversary 2013-02-10 Chinese New Year chinese"} << QStringList{}
            << QStringList{};
        QTest::newRow("RFC 7265 example")
            << "rfc7265-example-2.ics" << QStringList{} << QStringList{}
            << QStringList{"重复日程中单独改动或取消的某一次（RECURRENCE-ID） 1 项",
                           "已经全部过去的有限重复日程 1 项"};
        QTest::newRow("holidays dated without VALUE=DATE")
            << "python-icalendar-example.ics"
            << QStringList{"task 2022-01-01 New Year's Day", "task 2022-01-07 Orthodox Christmas",
                           "task 2022-03-08 International Women's Day"}
            << QStringList{} << QStringList{};
        QTest::newRow("to-do completed on a date")
            << "python-icalendar-todo-completed.ics"
            << QStringList{"task - Submit Quebec Income Tax Return for 2006 done"} << QStringList{}
            << QStringList{};
        QTest::newRow("no title, dated by a period")
            << "python-icalendar-rdate-period.ics" << QStringList{} << QStringList{}
            << QStringList{"没有标题的内容 1 项"};
    }

    void publicFiles() {
        QFETCH(QString, file);
        QFETCH(QStringList, items);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, skipped);
        const QByteArray bytes =
            testing::readFile(QStringLiteral(KELMO_TEST_DATA "/calendars/") + file);
        // An empty byte array would leave the row checking nothing useful, so it fails here before
        // decoding.
        QVERIFY(!bytes.isEmpty());
        const auto result = CalendarImport::decode(bytes, shanghai, importTime);
        // On failure the decoder's error text becomes the test message; on success the message is
        // never used.
        QVERIFY2(result, result ? "" : qPrintable(result.error()));
        QCOMPARE(described(*result), items);
        QCOMPARE(CalendarImport::changeLines(result->findings), changes);
        QCOMPARE(CalendarImport::skipLines(result->findings), skipped);
    }
};

QTEST_GUILESS_MAIN(CalendarCorpusTest)
#include "tst_calendar_corpus.moc"
