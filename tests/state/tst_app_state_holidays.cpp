/*
 * Checks how AppState reads and writes two preferences (whether holiday marks show, and which 小年
 * convention applies) and how it keeps a fetched holiday year in the data folder. Each test builds
 * a StateFixture, constructs AppState from its services, and checks the state's answers, its
 * feedback and error texts, and the preference writes or files it leaves behind. A second AppState
 * on the same fixture shows what a later run loads.
 */
#include "state/AppState.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The same year twice, as a parsed value and as the bytes to keep, so the kept file can be
// compared with exactly these bytes.
HolidayYear year2028() {
    return {2028, {}, {{Day(2028, 1, 26), HolidayStatus::dayOff, QStringLiteral("春节")}}};
}
const QByteArray bytes2028 =
    R"({"year": 2028, "papers": [], "days": [{"name": "春节", "date": "2028-01-26", "isOffDay": true}]})";

} // namespace

class TestAppStateHolidays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Stored beside "lunarCalendar"; only "off" hides the marks, and only "south" moves 小年.
    void preferences_data() {
        // The key is the preference name and stored is its value before the state starts (empty
        // means nothing stored); holidays and south are the expected readings.
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("holidays");
        QTest::addColumn<bool>("south");
        const auto text = [](const char* value) {
            return std::optional(QString::fromUtf8(value));
        };
        QTest::newRow("nothing stored") << "holidays" << std::optional<QString>() << true << false;
        QTest::newRow("holidays off") << "holidays" << text("off") << false << false;
        QTest::newRow("holidays on") << "holidays" << text("on") << true << false;
        QTest::newRow("holidays, anything else") << "holidays" << text("no") << true << false;
        QTest::newRow("小年 south") << "smallNewYear" << text("south") << true << true;
        QTest::newRow("小年 north") << "smallNewYear" << text("north") << true << false;
        // The match is case-sensitive: "South" reads as north.
        QTest::newRow("小年, anything else") << "smallNewYear" << text("South") << true << false;
    }
    void preferences() {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, holidays);
        QFETCH(bool, south);
        StateFixture fixture;
        if (stored)
            fixture.preferences->values.insert(key, *stored);
        AppState state(fixture.services());
        QCOMPARE(state.showsHolidays(), holidays);
        QCOMPARE(state.smallNewYear() == LunarTexts::SmallNewYear::south, south);
        // Reading the preferences at construction writes nothing back; only the setters below
        // write.
        QVERIFY(fixture.preferences->writes.isEmpty());

        // Both values are flipped so that each setter records exactly one write, in call order.
        // For example, the "nothing stored" row expects holidays=off and then smallNewYear=south.
        state.setShowsHolidays(!holidays);
        state.setSmallNewYear(south ? LunarTexts::SmallNewYear::north
                                    : LunarTexts::SmallNewYear::south);
        QCOMPARE(state.showsHolidays(), !holidays);
        QCOMPARE(state.smallNewYear() == LunarTexts::SmallNewYear::south, !south);
        QCOMPARE(fixture.preferences->writes,
                 (QStringList{QStringLiteral("holidays=") + (holidays ? "off" : "on"),
                              QStringLiteral("smallNewYear=") + (south ? "north" : "south")}));
    }

    void startsWithTheYearsKeptInTheDataFolder() {
        StateFixture fixture;
        {
            AppState state(fixture.services());
            // A fresh data folder starts from the built-in arrangement, which lacks 2028.
            QCOMPARE(state.holidays(), HolidayArrangement::builtIn());
            QVERIFY(!state.holidays().knowsYear(2028));
            QVERIFY(state.keepHolidayYear(year2028(), bytes2028));
            QVERIFY(state.holidays().knowsYear(2028));
            QCOMPARE(state.holidays().status(Day(2028, 1, 26)), HolidayStatus::dayOff);
            // On success, feedback names the year and the error stays empty.
            QCOMPARE(state.feedback(), std::optional(QStringLiteral("已使用 2028 年的节假日安排")));
            QCOMPARE(state.error(), std::optional<QString>());
        }
        // The first state is gone by now; the file holds the bytes exactly as they were given.
        QFile kept(QDir(fixture.dataDirectory).filePath(QStringLiteral("holidays/2028.json")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes2028);
        // A new state loads the kept year, and 2027 still answers from the built-in years, so the
        // kept year adds to them.
        AppState again(fixture.services());
        QCOMPARE(again.holidays().status(Day(2028, 1, 26)), HolidayStatus::dayOff);
        QCOMPARE(again.holidays().status(Day(2027, 2, 5)), HolidayStatus::dayOff);
    }

    void aYearThatCannotBeKeptChangesNothing() {
        StateFixture fixture;
        // A plain file named "holidays" stands where the folder should be, so holidays/2028.json
        // cannot be written.
        QFile blocker(QDir(fixture.dataDirectory).filePath(QStringLiteral("holidays")));
        QVERIFY(QDir().mkpath(fixture.dataDirectory));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppState state(fixture.services());
        // On failure the year is not used, the error text carries the fixed prefix followed by a
        // reason, and no feedback is set.
        QVERIFY(!state.keepHolidayYear(year2028(), bytes2028));
        QVERIFY(!state.holidays().knowsYear(2028));
        QVERIFY(state.error());
        QVERIFY2(state.error()->startsWith(QStringLiteral("2028 年的节假日安排未能保存：")),
                 qPrintable(*state.error()));
        QCOMPARE(state.feedback(), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(TestAppStateHolidays)
#include "tst_app_state_holidays.moc"
