/*
 * Checks how DayItem converts to and from a JSON object. A full sample item is read field by
 * field, written back and read again, and copies of it with one member removed, nulled or changed
 * must be accepted or give an error text containing a given fragment. The kind, default and
 * equality tests repeat those of the DayItem tests. Day objects are read and written with no
 * calendar range check.
 */
#include "model/ItemJson.h"
#include "support/ModelPrinting.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kelmo;

namespace {

// The sample sets every member. Its day is a leap day, its completedAt has more digits than a
// float keeps so the double must survive exactly, and its note holds a line break.
const char* const kItem = R"({
    "id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427",
    "title": "妈妈生日",
    "kind": "birthday",
    "day": {"year": 1960, "month": 2, "day": 29},
    "important": true,
    "completedAt": 787654321.12345695,
    "note": "买花\n订蛋糕",
    "remind": true,
    "createdAt": 700000000,
    "updatedAt": 700000001.5
})";

// Text that does not parse gives a null document, whose object is empty.
QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// Returns a modified copy. An Undefined value removes the member, which lets rows tell a missing
// member apart from one set to null.
QJsonObject with(QJsonObject object, const QString& name, const QJsonValue& value) {
    if (value.isUndefined())
        object.remove(name);
    else
        object.insert(name, value);
    return object;
}

} // namespace

class TestItemJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kinds() {
        QCOMPARE(allItemKinds.size(), 3u);
        QCOMPARE(allItemKinds[0], ItemKind::task);
        QCOMPARE(allItemKinds[1], ItemKind::birthday);
        QCOMPARE(allItemKinds[2], ItemKind::anniversary);
        const QStringList raw{"task", "birthday", "anniversary"};
        const QStringList titles{"小事", "生日", "纪念日"};
        for (qsizetype i = 0; i < 3; ++i) {
            QCOMPARE(rawValue(allItemKinds[i]), raw[i]);
            QCOMPARE(title(allItemKinds[i]), titles[i]);
            QCOMPARE(itemKindFromRawValue(raw[i]), allItemKinds[i]);
        }
        for (const char* text : {"Task", "BIRTHDAY", " task", "", "小事"})
            QVERIFY(!itemKindFromRawValue(QString::fromUtf8(text)));
    }

    void defaults() {
        const Timestamp before = currentTimestamp();
        const DayItem item;
        const Timestamp after = currentTimestamp();
        QVERIFY(!item.id.isNull());
        QVERIFY(item.id != DayItem().id);
        QVERIFY(item.title.isEmpty());
        QCOMPARE(item.kind, ItemKind::task);
        QVERIFY(!item.day);
        QVERIFY(!item.important);
        QVERIFY(!item.completedAt);
        QVERIFY(!item.isCompleted());
        QVERIFY(item.note.isEmpty());
        QVERIFY(!item.remind);
        QVERIFY(item.createdAt >= before && item.createdAt <= after);
        QCOMPARE(item.updatedAt, item.createdAt);
    }

    void equality() {
        DayItem a;
        DayItem b = a;
        QCOMPARE(a, b);
        b.updatedAt += 1;
        QVERIFY(a != b);
        b = a;
        b.completedAt = 0;
        QVERIFY(b.isCompleted());
        QVERIFY(a != b);
    }

    void readsEveryField() {
        const auto item = itemFromJson(parse(kItem));
        // The result holds an error text when reading fails; it is printed only in that case.
        QVERIFY2(item, item ? "" : qPrintable(item.error()));
        QCOMPARE(item->id,
                 QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427")));
        QCOMPARE(item->title, "妈妈生日");
        QCOMPARE(item->kind, ItemKind::birthday);
        QCOMPARE(item->day, std::optional(Day(1960, 2, 29)));
        QVERIFY(item->important);
        // The comparison is exact, so reading must not round the fractional seconds.
        QCOMPARE(item->completedAt, std::optional(787654321.12345695));
        QCOMPARE(item->note, "买花\n订蛋糕");
        QVERIFY(item->remind);
        QCOMPARE(item->createdAt, 700000000.0);
        QCOMPARE(item->updatedAt, 700000001.5);
    }

    void writesAndReadsBack() {
        const DayItem original = *itemFromJson(parse(kItem));
        const QJsonObject json = itemToJson(original);
        // The id is written in upper case even though it was read the same way.
        QCOMPARE(json.value("id").toString(), "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
        QCOMPARE(json.value("kind").toString(), "birthday");
        QCOMPARE(json.value("day").toObject(), parse(R"({"year":1960,"month":2,"day":29})"));
        // Reading back what was written must give an item equal in every member.
        QCOMPARE(itemFromJson(json).value(), original);
    }

    void absentMembersAreLeftOut() {
        DayItem item;
        item.title = QStringLiteral("t");
        const QJsonObject json = itemToJson(item);
        // Absent optional members are left out rather than written as null. QJsonObject returns
        // its keys sorted, which fixes the expected order.
        QVERIFY(!json.contains("day"));
        QVERIFY(!json.contains("completedAt"));
        QCOMPARE(json.keys(), QStringList({"createdAt", "id", "important", "kind", "note", "remind",
                                           "title", "updatedAt"}));
    }

    void reading_data() {
        QTest::addColumn<QJsonObject>("json");
        // The expected text is matched as a fragment of the error, not as the whole message.
        QTest::addColumn<QString>("error"); // empty when the item reads
        const QJsonObject base = parse(kItem);
        const QJsonValue missing = QJsonValue::Undefined;
        const QJsonValue null = QJsonValue::Null;

        // day and completedAt are optional: a missing or null value both read as absent.
        QTest::newRow("day missing") << with(base, "day", missing) << "";
        QTest::newRow("day null") << with(base, "day", null) << "";
        QTest::newRow("completedAt null") << with(base, "completedAt", null) << "";
        QTest::newRow("lower-case id")
            << with(base, "id", "1b4e28ba-2fa1-11d2-883f-0016d3cca427") << "";
        // The nil UUID is accepted, and so is a lower-case id.
        QTest::newRow("nil id") << with(base, "id", "00000000-0000-0000-0000-000000000000") << "";
        QTest::newRow("extra member") << with(base, "colour", "red") << "";
        // Extra members are ignored, and the parts of a day are not range-checked, so month 13
        // reads.
        QTest::newRow("day with extra member and month 13")
            << with(base, "day", parse(R"({"year":1,"month":13,"day":1,"era":"AD"})")) << "";
        // A whole-valued number written with a decimal point counts as an integer.
        QTest::newRow("day as 3.0")
            << with(base, "day", parse(R"({"year":2024.0,"month":3,"day":1})")) << "";

        for (const char* name :
             {"id", "title", "kind", "important", "note", "remind", "createdAt", "updatedAt"}) {
            // For every required member, leaving it out and setting it to null give the same
            // missing-member error.
            QTest::addRow("%s missing", name) << with(base, name, missing) << "缺少";
            QTest::addRow("%s null", name) << with(base, name, null) << "缺少";
        }
        QTest::newRow("note missing") << with(base, "note", missing) << "缺少“note”";
        // A member of the wrong JSON type gives an error that names the member.
        QTest::newRow("title a number") << with(base, "title", 5) << "“title”不是文本";
        QTest::newRow("important a string") << with(base, "important", "true") << "“important”";
        QTest::newRow("remind a number") << with(base, "remind", 1) << "“remind”";
        QTest::newRow("createdAt a string")
            << with(base, "createdAt", "2024-01-01") << "“createdAt”";
        QTest::newRow("completedAt a string") << with(base, "completedAt", "x") << "“completedAt”";
        // kind must match a stored name exactly, with the same rules as itemKindFromRawValue.
        QTest::newRow("kind capitalised") << with(base, "kind", "Task") << "“kind”";
        QTest::newRow("kind unknown") << with(base, "kind", "meeting") << "“kind”";
        QTest::newRow("id invalid") << with(base, "id", "not-a-uuid") << "“id”";
        // Only the plain hyphenated UUID form is read: braces, missing hyphens or a non-hex digit
        // are rejected.
        QTest::newRow("id in braces")
            << with(base, "id", "{1b4e28ba-2fa1-11d2-883f-0016d3cca427}") << "“id”";
        QTest::newRow("id without hyphens")
            << with(base, "id", "1b4e28ba2fa111d2883f0016d3cca427") << "“id”";
        QTest::newRow("id with a non-hex digit")
            << with(base, "id", "1b4e28ba-2fa1-11d2-883f-0016d3cca42g") << "“id”";
        QTest::newRow("day a string") << with(base, "day", "2024-03-01") << "“day”";
        QTest::newRow("day without year")
            << with(base, "day", parse(R"({"month":3,"day":1})")) << "“year”";
        QTest::newRow("day with null month")
            << with(base, "day", parse(R"({"year":2024,"month":null,"day":1})")) << "“month”";
        QTest::newRow("day with fraction")
            << with(base, "day", parse(R"({"year":2024,"month":3,"day":1.5})")) << "“day”";
        // Numbers that cannot be held as a 64-bit integer are rejected, whether written as an
        // exponent or as a long run of digits.
        QTest::newRow("year 1e30")
            << with(base, "day", parse(R"({"year":1e30,"month":3,"day":1})")) << "“year”";
        QTest::newRow("year beyond 64 bits")
            << with(base, "day", parse(R"({"year":99999999999999999999,"month":3,"day":1})"))
            << "“year”";
    }
    void reading() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, error);
        const auto item = itemFromJson(json);
        if (error.isEmpty()) {
            QVERIFY2(item, item ? "" : qPrintable(item.error()));
        } else {
            QVERIFY(!item);
            // An error row must fail, and its message must contain the fragment.
            QVERIFY2(item.error().contains(error), qPrintable(item.error()));
        }
    }

    void notAnObject() {
        // A value that is not an object is rejected, both for an item and for a day.
        QVERIFY(!itemFromJson(QJsonValue(5)));
        QVERIFY(!itemFromJson(QJsonValue(QJsonValue::Null)));
        QVERIFY(!dayFromJson(QJsonValue("2024-01-01")));
    }

    void dayReadsAnyRange() {
        // Reading a day keeps whatever integers it is given: a negative year, month 0 and day 99
        // read back unchanged.
        const auto day = dayFromJson(parse(R"({"year":-5,"month":0,"day":99})"));
        QCOMPARE(day.value(), Day(-5, 0, 99));
        // The largest qint64 year is written as a JSON integer without loss.
        QCOMPARE(dayToJson(Day(9223372036854775807, 1, 1)).value("year").toInteger(),
                 9223372036854775807);
    }

    void uuidTextIsUpperCase() {
        const QUuid id = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
        QCOMPARE(uuidText(id), "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    }
};

QTEST_GUILESS_MAIN(TestItemJson)
#include "tst_itemjson.moc"
