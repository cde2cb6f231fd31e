// The optional "repeat" member of a task in the data file.
#include "storage/DocumentCodec.h"
#include "storage/LocalRepository.h"
#include "support/ModelPrinting.h"
#include "support/StorageFixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace kelmo;

namespace {

// Minimal task with no "repeat" member. fileWithRepeat and most rows below copy it and only add a
// rule, so a refused file differs from a loadable one only in that rule.
const char* const taskJson = R"({
    "id": "C0FFEE00-0000-4000-8000-000000000027",
    "title": "倒垃圾",
    "kind": "task",
    "day": {"year": 2026, "month": 1, "day": 2},
    "important": false,
    "note": "",
    "remind": false,
    "createdAt": 700000000,
    "updatedAt": 700000001
})";

// If the text is not a JSON object, QJsonDocument::object() returns an empty QJsonObject rather
// than failing.
QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// Puts the given value under "repeat" in a schema-1 document with this one item. A JSON null is
// kept, so the indented QJsonDocument output contains "repeat": null.
QByteArray fileWithRepeat(const QJsonValue& repeat) {
    QJsonObject item = parse(taskJson);
    item.insert("repeat", repeat);
    return QJsonDocument(QJsonObject{{"items", QJsonArray{item}}, {"schema", 1}}).toJson();
}

Day day(int year, int month, int dayOfMonth) {
    return Day(year, month, dayOfMonth);
}

// The three repeating tasks of data/repeat.json.
DayDocument repeatingDocument() {
    // Three rules cover week units with chosen weekdays and an end date, a monthly rule on the
    // Chinese calendar, and a daily rule restricted to workdays.
    DayItem fortnightly = testing::validItem(QStringLiteral("每周五倒垃圾"));
    fortnightly.id = QUuid::fromString(u"C0FFEE00-0000-4000-8000-000000000027");
    fortnightly.day = day(2026, 1, 9);
    fortnightly.remind = true;
    fortnightly.repeat = RepeatRule{.unit = RepeatUnit::week,
                                    .every = 2,
                                    .start = day(2025, 12, 26),
                                    .weekdays = quint8(weekdayBit(1) | weekdayBit(5)),
                                    .until = day(2026, 12, 31)};
    DayItem lunar = testing::validItem(QStringLiteral("初一上香"));
    lunar.id = QUuid::fromString(u"C0FFEE00-0000-4000-8000-000000000028");
    lunar.day = day(2025, 8, 23);
    lunar.calendar = CalendarSystem::chinese;
    lunar.repeat = RepeatRule{.unit = RepeatUnit::month, .start = day(2025, 6, 25)};
    DayItem workdays = testing::validItem(QStringLiteral("打卡"));
    workdays.id = QUuid::fromString(u"C0FFEE00-0000-4000-8000-000000000029");
    workdays.day = day(2025, 12, 1);
    workdays.repeat =
        RepeatRule{.unit = RepeatUnit::day, .start = day(2025, 12, 1), .workdays = true};
    DayDocument document{.schema = 1, .items = {fortnightly, lunar, workdays}};
    // Fixed timestamps on every item, so the encoding can match the fixture byte for byte.
    for (DayItem& item : document.items) {
        item.createdAt = 787654321;
        item.updatedAt = 787654322;
    }
    return document;
}

} // namespace

class TestRepeatFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exactLayout() {
        const QByteArray expected = testing::readFile(KELMO_TEST_DATA "/repeat.json");
        // Stops here if the fixture came back empty, so a missing file is not reported as a layout
        // difference.
        QVERIFY(!expected.isEmpty());
        // Compared as QString so a mismatch prints as readable text. The test checks both
        // directions: encoding the document gives the fixture's bytes, and decoding the fixture
        // gives the document.
        QCOMPARE(QString::fromUtf8(DocumentCodec::encode(repeatingDocument())),
                 QString::fromUtf8(expected));
        QCOMPARE(DocumentCodec::decode(expected).value(), repeatingDocument());
    }

    // A file that uses no repeat (written before tasks could repeat) and one that does come back
    // byte for byte.
    void filesAreRewrittenAsTheyWere_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("layout") << QStringLiteral(KELMO_TEST_DATA "/layout.json");
        QTest::newRow("repeating tasks") << QStringLiteral(KELMO_TEST_DATA "/repeat.json");
    }
    // Goes through LocalRepository rather than DocumentCodec, so the load path and the save path
    // are both covered. Saving what was loaded must leave the file's bytes unchanged.
    void filesAreRewrittenAsTheyWere() {
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.json");
        const QByteArray original = testing::readFile(fixture);
        testing::writeFile(path, original);
        const LocalRepository repository(dir.path());
        const auto loaded = repository.load();
        QVERIFY2(loaded, loaded ? "" : qPrintable(loaded.error().errorDescription()));
        QVERIFY(repository.save(*loaded));
        QCOMPARE(testing::readFile(path), original);
    }

    void reading_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error"); // empty when the file loads
        // Each row is the task carrying the given rule. An empty error means the file must load.
        const auto row = [](const char* name, const char* repeat, const char* error) {
            QTest::newRow(name) << fileWithRepeat(QJsonDocument::fromJson(repeat).object())
                                << QString::fromUtf8(error);
        };
        const QString invalid = QStringLiteral("重复设置无效");
        const char* start = R"("start":{"year":2026,"month":1,"day":2})";
        const auto rule = [&](const char* members) {
            // Static, so every built QByteArray outlives the call. The returned const char* points
            // into an entry of kept and is read later by row and QJsonDocument::fromJson.
            static QList<QByteArray> kept;
            // Prepends the shared start member, and adds a comma only when members is non-empty.
            kept.append(QByteArray("{") + start + (*members ? "," : "") + members + "}");
            return kept.last().constData();
        };

        // Accepted spellings: weekdays out of order and repeated, workdays false, and until null.
        row("weekly", rule(R"("unit":"week","every":1)"), "");
        row("weekdays in any order", rule(R"("unit":"week","every":1,"weekdays":[5,1,5])"), "");
        row("workdays false", rule(R"("unit":"day","every":1,"workdays":false)"), "");
        row("until null", rule(R"("unit":"day","every":1,"until":null)"), "");
        row("unknown unit", rule(R"("unit":"fortnight","every":1)"), "重复设置无效");
        row("unit missing", rule(R"("every":1)"), "重复设置无效");
        row("every missing", rule(R"("unit":"day")"), "重复设置无效");
        // A fractional count is refused rather than truncated. The rows for 0 and 1000 bound the
        // accepted count from both sides.
        row("every a fraction", rule(R"("unit":"day","every":1.5)"), "重复设置无效");
        row("every 0", rule(R"("unit":"day","every":0)"), "重复设置无效");
        row("every 1000", rule(R"("unit":"day","every":1000)"), "重复设置无效");
        row("weekday 0", rule(R"("unit":"week","every":1,"weekdays":[0])"), "重复设置无效");
        row("weekday 8", rule(R"("unit":"week","every":1,"weekdays":[1,8])"), "重复设置无效");
        row("no weekdays", rule(R"("unit":"week","every":1,"weekdays":[])"), "重复设置无效");
        row("weekdays a number", rule(R"("unit":"week","every":1,"weekdays":1)"), "重复设置无效");
        // Weekdays are allowed only with unit week, and workdays only with an every of 1 on unit
        // day.
        row("weekdays with months", rule(R"("unit":"month","every":1,"weekdays":[1])"),
            "重复设置无效");
        row("workdays every second day", rule(R"("unit":"day","every":2,"workdays":true)"),
            "重复设置无效");
        // The until date is one day before the start of 2026-01-02.
        row("until before the start",
            rule(R"("unit":"day","every":1,"until":{"year":2026,"month":1,"day":1})"),
            "重复设置无效");
        // Written out without rule, because this is the only row that lacks start.
        row("start missing", R"({"unit":"day","every":1})", "重复设置无效");
        // A repeat that is not an object is refused, while JSON null means the task does not
        // repeat.
        QTest::newRow("not an object") << fileWithRepeat(QJsonValue(5)) << invalid;
        QTest::newRow("null is no repeat") << fileWithRepeat(QJsonValue::Null) << QString();
        // The rule itself is valid. The file is refused only because the kind is birthday.
        QJsonObject birthday = parse(taskJson);
        birthday.insert("kind", "birthday");
        birthday.insert("repeat",
                        QJsonDocument::fromJson(rule(R"("unit":"year","every":1)")).object());
        QTest::newRow("birthday")
            << QJsonDocument(QJsonObject{{"items", QJsonArray{birthday}}, {"schema", 1}}).toJson()
            << invalid;
        // Removing day leaves a repeating task with no date, which gives its own message.
        QJsonObject undated = parse(taskJson);
        undated.remove("day");
        undated.insert("repeat",
                       QJsonDocument::fromJson(rule(R"("unit":"day","every":1)")).object());
        QTest::newRow("no day")
            << QJsonDocument(QJsonObject{{"items", QJsonArray{undated}}, {"schema", 1}}).toJson()
            << QStringLiteral("重复的小事必须有日期");
    }
    // A rule that cannot be followed refuses the whole file, which stays as it was.
    void reading() {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.json");
        testing::writeFile(path, file);
        const auto loaded = LocalRepository(dir.path()).load();
        if (error.isEmpty()) {
            QVERIFY2(loaded, loaded ? "" : qPrintable(loaded.error().errorDescription()));
            // For accepted rows, repeat is present exactly when the file did not hold "repeat":
            // null. That spelling matches what fileWithRepeat writes through QJsonDocument.
            QVERIFY(loaded->items.first().repeat.has_value() == !file.contains("\"repeat\": null"));
        } else {
            QVERIFY(!loaded);
            QVERIFY2(loaded.error().errorDescription().contains(error),
                     qPrintable(loaded.error().errorDescription()));
            // A refused load leaves the file's bytes untouched.
            QCOMPARE(testing::readFile(path), file);
        }
    }

    // A rule read from weekdays in any order, or with "workdays": false, is written in the
    // one form.
    void readRuleIsWrittenInItsOneForm() {
        // Duplicated and unordered weekdays, plus an explicit workdays false.
        const QByteArray file = fileWithRepeat(
            QJsonDocument::fromJson(R"({"start":{"year":2026,"month":1,"day":2},"unit":"week",
                "every":1,"weekdays":[5,1,5],"workdays":false})")
                .object());
        const auto decoded = DocumentCodec::decode(file);
        QVERIFY(decoded);
        const QByteArray written = DocumentCodec::encode(*decoded);
        // The written weekdays are sorted and deduplicated to [1, 5] in the codec's indented
        // layout, and workdays false is dropped. Decoding that output gives the first decode
        // again, so both spellings mean one rule.
        QVERIFY(written.contains("\"weekdays\" : [\n          1,\n          5\n        ]\n"));
        QVERIFY(!written.contains("workdays"));
        QCOMPARE(DocumentCodec::decode(written).value(), *decoded);
    }
};

QTEST_GUILESS_MAIN(TestRepeatFormat)
#include "tst_repeat_format.moc"
