/*
 * Checks that HolidayFile turns one year's JSON arrangement into a year, its papers and its days,
 * and that it refuses bad input with a message naming the fault. Input comes either from the
 * sample file under KELMO_TEST_DATA or from small objects built by withDays. Parse results carry
 * either the year or an error text. The folder tests first store years through keep and add stray
 * files by hand, then read everything back through readFolder over the built-in table.
 */
#include "storage/holidays/HolidayFile.h"
#include "support/ModelPrinting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelmo;

namespace {

// A next year's arrangement in the shared form, reaching back into December.
QByteArray year2028() {
    // KELMO_TEST_DATA is a string literal joined to the file name at compile time; a missing
    // sample aborts the whole run through qFatal rather than failing each test that uses it.
    QFile file(QStringLiteral(KELMO_TEST_DATA "/holidays-2028.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no sample arrangement");
    return file.readAll();
}

// Wraps the given day objects in a 2028 arrangement with empty papers, so each row varies only the
// days; an empty argument gives "days": [], the "no day at all" row.
QByteArray withDays(const QByteArray& days) {
    return R"({"year": 2028, "papers": [], "days": [)" + days + "]}";
}

// QVERIFY returns only from this helper, so a failed open is recorded but the calling test goes
// on; the QFile closes and flushes when it leaves scope, before the caller reads the folder.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestHolidayFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheSharedForm() {
        const auto year = HolidayFile::parse(year2028());
        // error() is read only when parsing failed, since the message argument is built even on
        // success.
        QVERIFY2(year, year ? "" : qPrintable(year.error()));
        QCOMPARE(year->year, 2028);
        QCOMPARE(year->papers, QStringList{"https://www.gov.cn/zhengce/content/2028.htm"});
        QCOMPARE(year->days.size(), 4);
        // The first day lies in 2027, so a year's file may hold days just outside its own year.
        QCOMPARE(year->days.first(),
                 (HolidayDay{Day(2027, 12, 31), HolidayStatus::dayOff, QStringLiteral("元旦")}));
        QCOMPARE(year->days.at(2),
                 (HolidayDay{Day(2028, 1, 23), HolidayStatus::workday, QStringLiteral("春节")}));
    }

    // Each row pairs bytes with a fragment the error must contain: a member name, the offending
    // date as written, or a fixed phrase.
    void refusesWhatIsNoArrangement_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("broken JSON")
            << QByteArray(R"({"year": 2028, "days": [)") << "内容不是完整的 JSON";
        QTest::newRow("an array") << QByteArray("[]") << "不是一个 JSON 对象";
        QTest::newRow("no year") << QByteArray(R"({"papers": [], "days": []})") << "year";
        QTest::newRow("year as text")
            << QByteArray(R"({"year": "2028", "papers": [], "days": []})") << "year";
        // A number that is not whole is refused even though it is numeric.
        QTest::newRow("fractional year")
            << QByteArray(R"({"year": 2028.5, "papers": [], "days": []})") << "year";
        QTest::newRow("no papers") << QByteArray(R"({"year": 2028, "days": []})") << "papers";
        QTest::newRow("no days") << QByteArray(R"({"year": 2028, "papers": []})") << "days";
        QTest::newRow("no day at all") << withDays("") << "没有任何一天";
        QTest::newRow("day without isOffDay")
            << withDays(R"({"name": "元旦", "date": "2028-01-01"})") << "isOffDay";
        QTest::newRow("day without name")
            << withDays(R"({"date": "2028-01-01", "isOffDay": true})") << "name";
        QTest::newRow("isOffDay as text")
            << withDays(R"({"name": "元旦", "date": "2028-01-01", "isOffDay": "true"})")
            << "isOffDay";
        // The date must exist in the calendar, not only match the pattern.
        QTest::newRow("no real date")
            << withDays(R"({"name": "春节", "date": "2028-02-30", "isOffDay": true})")
            << "2028-02-30";
        // Together with the sample's 2027-12-31, these rows bound the accepted days to about a
        // month either side of the stated year.
        QTest::newRow("more than a month before the year")
            << withDays(R"({"name": "元旦", "date": "2027-11-30", "isOffDay": true})")
            << "2027-11-30";
        QTest::newRow("more than a month after the year")
            << withDays(R"({"name": "元旦", "date": "2029-02-01", "isOffDay": true})")
            << "2029-02-01";
        QTest::newRow("another year altogether")
            << withDays(R"({"name": "春节", "date": "2031-01-25", "isOffDay": true})")
            << "2031-01-25";
        // A repeated date is refused even when the two entries give different statuses.
        QTest::newRow("a day twice")
            << withDays(R"({"name": "元旦", "date": "2028-01-01", "isOffDay": true},
                           {"name": "元旦", "date": "2028-01-01", "isOffDay": false})")
            << "出现了两次";
    }
    // Every refusal starts with the same fixed prefix and then names the row's reason.
    void refusesWhatIsNoArrangement() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const auto year = HolidayFile::parse(bytes);
        QVERIFY(!year);
        QVERIFY2(year.error().startsWith(QStringLiteral("这不是可用的节假日安排文件")),
                 qPrintable(year.error()));
        QVERIFY2(year.error().contains(reason), qPrintable(year.error()));
    }

    // Kept years replace the built-in ones; anything else in the folder is passed over.
    void readsTheFolderOverTheBuiltInTable() {
        // QTemporaryDir deletes its folder when the test ends. While "holidays" has no files yet,
        // reading it must give exactly the built-in table.
        QTemporaryDir data;
        const QString folder = HolidayFile::folder(data.path());
        QCOMPARE(folder, data.filePath(QStringLiteral("holidays")));
        QCOMPARE(HolidayFile::readFolder(folder), HolidayArrangement::builtIn());

        // The kept 2027 file names only February 6, and February 5 is then expected to read
        // ordinary, so a kept year replaces that year's days rather than adding to them.
        QVERIFY(HolidayFile::keep(folder, 2028, year2028()));
        const QByteArray replaced2027 = R"({"year": 2027, "papers": [], "days": [
            {"name": "春节", "date": "2027-02-06", "isOffDay": true}]})";
        QVERIFY(HolidayFile::keep(folder, 2027, replaced2027));
        // A broken file and a file named 2030 that holds 2028 are both passed over: neither year
        // becomes known, and reading the folder still succeeds.
        writeFile(QDir(folder).filePath(QStringLiteral("2029.json")), "{broken");
        // A file named for another year than it holds.
        writeFile(QDir(folder).filePath(QStringLiteral("2030.json")), year2028());

        const HolidayArrangement arrangement = HolidayFile::readFolder(folder);
        QVERIFY(arrangement.knowsYear(2028));
        // This day comes from the 2028 file, not the 2027 one, so days reaching into a
        // neighbouring year are found by status lookups.
        QCOMPARE(arrangement.status(Day(2027, 12, 31)), HolidayStatus::dayOff);
        QCOMPARE(arrangement.status(Day(2028, 1, 23)), HolidayStatus::workday);
        QCOMPARE(arrangement.status(Day(2027, 2, 5)), HolidayStatus::ordinary);
        QCOMPARE(arrangement.status(Day(2027, 2, 6)), HolidayStatus::dayOff);
        QVERIFY(!arrangement.knowsYear(2029));
        QVERIFY(!arrangement.knowsYear(2030));
        // A year with no kept file keeps its built-in days unchanged.
        QCOMPARE(arrangement.daysOfYear(2026), HolidayArrangement::builtIn().daysOfYear(2026));

        QFile kept(QDir(folder).filePath(QStringLiteral("2028.json")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The kept file holds the given bytes as they were, not a re-encoded form.
        QCOMPARE(kept.readAll(), year2028());
    }

    void keepingFailsWhereNoFolderCanBeMade() {
        QTemporaryDir data;
        // A plain file at the folder's path stops the folder from being made, so keep must fail
        // with a non-empty message.
        writeFile(data.filePath(QStringLiteral("holidays")), "a file, not a folder");
        const auto kept = HolidayFile::keep(HolidayFile::folder(data.path()), 2028, year2028());
        QVERIFY(!kept);
        QVERIFY(!kept.error().isEmpty());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHolidayFile)
#include "tst_holiday_file.moc"
