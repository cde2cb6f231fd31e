// The JSON form of one item, read and written through the data file's codec.
#include "storage/DocumentCodec.h"
#include "support/ModelPrinting.h"
#include "support/StorageFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kelmo;

namespace {

// A sample item with every member set. The id is in upper case, and the written form keeps that
// case; completedAt and updatedAt have fractional parts, so the doubles must survive the round
// trip.
const char* const itemJson = R"({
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

// The codec puts this before any error about the file's first item; readOne strips it, so rows
// give only the item's own reason.
const QString itemError = QStringLiteral("数据文件第 1 条记录无法读取：");

QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// Returns a changed copy. An undefined value removes the member, so rows can express a missing
// member, which is different from a JSON null that stays in the object.
QJsonObject with(QJsonObject object, const QString& name, const QJsonValue& value) {
    if (value.isUndefined())
        object.remove(name);
    else
        object.insert(name, value);
    return object;
}

// A file holding one item whose JSON text is `item`.
QByteArray fileWith(const QByteArray& item) {
    // Splices raw text, so rows can carry JSON that a QJsonValue cannot hold, such as repeated
    // members or integers beyond 64 bits.
    return R"({"items":[)" + item + R"(],"schema":1})";
}

QByteArray fileWith(const QJsonValue& item) {
    // toJson writes indented text here, the same form the raw-text checks below look for.
    return QJsonDocument(QJsonObject{{"items", QJsonArray{item}}, {"schema", 1}}).toJson();
}

// The one item of the file, or the reason it cannot be read (without the file's prefix).
std::expected<DayItem, QString> readOne(const QByteArray& file) {
    // An error without the item prefix, about the file as a whole, is passed on unchanged.
    const auto decoded = DocumentCodec::decode(file);
    if (!decoded) {
        QString error = decoded.error();
        if (error.startsWith(itemError))
            error.remove(0, itemError.size());
        return std::unexpected(error);
    }
    // A successful decode with no item or several items becomes an error too, so callers handle
    // only one shape.
    if (decoded->items.size() != 1)
        return std::unexpected(QStringLiteral("not one item"));
    return decoded->items.first();
}

// The member names of the one item that `document` encodes to, as Qt's reader sees them.
QStringList writtenMembers(const DayItem& item) {
    const QByteArray text = DocumentCodec::encode({.schema = 1, .items = {item}});
    // QJsonObject keeps its keys sorted, so the names come back in alphabetical order, not the
    // order they were written in.
    return QJsonDocument::fromJson(text).object().value("items")[0].toObject().keys();
}

} // namespace

class TestItemFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryField() {
        const auto item = readOne(fileWith(QByteArray(itemJson)));
        QVERIFY2(item, item ? "" : qPrintable(item.error()));
        QCOMPARE(item->id,
                 QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427")));
        QCOMPARE(item->title, "妈妈生日");
        QCOMPARE(item->kind, ItemKind::birthday);
        QCOMPARE(item->day, std::optional(Day(1960, 2, 29)));
        QVERIFY(item->important);
        QCOMPARE(item->completedAt, std::optional(787654321.12345695));
        QCOMPARE(item->note, "买花\n订蛋糕");
        QVERIFY(item->remind);
        QCOMPARE(item->createdAt, 700000000.0);
        QCOMPARE(item->updatedAt, 700000001.5);
    }

    void writesAndReadsBack() {
        const DayItem original = *readOne(fileWith(QByteArray(itemJson)));
        const QByteArray text = DocumentCodec::encode({.schema = 1, .items = {original}});
        const QJsonObject json =
            QJsonDocument::fromJson(text).object().value("items")[0].toObject();
        // The written id is upper case with hyphens and no braces, whatever case it was read in.
        QCOMPARE(json.value("id").toString(), "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
        QCOMPARE(json.value("kind").toString(), "birthday");
        QCOMPARE(json.value("day").toObject(), parse(R"({"year":1960,"month":2,"day":29})"));
        // value() throws if the encoded text fails to read back, so this line fails the test in
        // that case as well.
        QCOMPARE(readOne(text).value(), original);
    }

    void absentMembersAreLeftOut() {
        DayItem item = testing::validItem();
        // With no day and no completedAt, both members are left out rather than written as null,
        // and a Gregorian item writes no calendar member.
        QCOMPARE(writtenMembers(item), QStringList({"createdAt", "id", "important", "kind", "note",
                                                    "remind", "title", "updatedAt"}));
        item.day = Day(2024, 1, 1);
        // Zero is still written: a member is present because the optional is set, not because its
        // value is non-zero.
        item.completedAt = 0;
        QCOMPARE(writtenMembers(item),
                 QStringList({"completedAt", "createdAt", "day", "id", "important", "kind", "note",
                              "remind", "title", "updatedAt"}));
        item.calendar = CalendarSystem::chinese;
        // "calendar" sorts first, so finding it first shows that it is now written.
        QCOMPARE(writtenMembers(item).first(), "calendar");
    }

    // A lunar item carries "calendar": "chinese" and keeps its Gregorian day.
    void lunarItemWritesAndReadsBack() {
        DayItem item = *readOne(fileWith(QByteArray(itemJson)));
        item.calendar = CalendarSystem::chinese;
        const QByteArray text = DocumentCodec::encode({.schema = 1, .items = {item}});
        // The trailing comma shows calendar is not the object's last member; the year stays 1960,
        // the Gregorian day, not a lunar one.
        QVERIFY(text.contains("\"calendar\" : \"chinese\",\n"));
        QVERIFY(text.contains("\"year\" : 1960"));
        QCOMPARE(readOne(text).value(), item);
        // An item with no calendar member reads as Gregorian.
        QCOMPARE(readOne(fileWith(QByteArray(itemJson))).value().calendar,
                 CalendarSystem::gregorian);
    }

    void reading_data() {
        QTest::addColumn<QByteArray>("file");
        // When error is non-empty the message only has to start with it, so a short fragment such
        // as "“id”" matches any complaint about the id.
        QTest::addColumn<QString>("error"); // empty when the item reads
        const QJsonObject base = parse(itemJson);
        const QJsonValue missing = QJsonValue::Undefined;
        const QJsonValue null = QJsonValue::Null;
        const auto row = [](const char* name, const QJsonValue& item, const char* error) {
            QTest::newRow(name) << fileWith(item) << QString::fromUtf8(error);
        };

        // Optional members may be missing or null, unknown members are ignored, and day parts are
        // not range-checked: month 13 reads, and 2024.0 counts as a whole number.
        row("day missing", with(base, "day", missing), "");
        row("day null", with(base, "day", null), "");
        row("completedAt null", with(base, "completedAt", null), "");
        row("lower-case id", with(base, "id", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"), "");
        row("nil id", with(base, "id", "00000000-0000-0000-0000-000000000000"), "");
        row("extra member", with(base, "colour", "red"), "");
        row("day with extra member and month 13",
            with(base, "day", parse(R"({"year":1,"month":13,"day":1,"era":"AD"})")), "");
        row("calendar chinese", with(base, "calendar", "chinese"), "");
        row("calendar null", with(base, "calendar", null), "");
        // Only "chinese" is accepted, matched case-sensitively. Gregorian is expressed by leaving
        // the member out, which matches what the writer does.
        row("calendar gregorian", with(base, "calendar", "gregorian"),
            "“calendar”不是已知的历法：gregorian");
        row("calendar capitalised", with(base, "calendar", "Chinese"),
            "“calendar”不是已知的历法：Chinese");
        row("calendar a number", with(base, "calendar", 1), "“calendar”不是文本");
        row("day as 3.0", with(base, "day", parse(R"({"year":2024.0,"month":3,"day":1})")), "");

        // For each required member, a missing value and a null value give the same message.
        for (const char* name :
             {"id", "title", "kind", "important", "note", "remind", "createdAt", "updatedAt"}) {
            QTest::addRow("%s missing", name)
                << fileWith(with(base, name, missing)) << QStringLiteral("缺少“%1”").arg(name);
            QTest::addRow("%s null", name)
                << fileWith(with(base, name, null)) << QStringLiteral("缺少“%1”").arg(name);
        }
        row("title a number", with(base, "title", 5), "“title”不是文本");
        row("important a string", with(base, "important", "true"),
            "“important”不是布尔值（true 或 false）");
        row("remind a number", with(base, "remind", 1), "“remind”不是布尔值");
        row("createdAt a string", with(base, "createdAt", "2024-01-01"), "“createdAt”不是数字");
        row("completedAt a string", with(base, "completedAt", "x"), "“completedAt”不是数字");
        row("kind capitalised", with(base, "kind", "Task"), "“kind”不是已知的种类：Task");
        row("kind unknown", with(base, "kind", "meeting"), "“kind”不是已知的种类：meeting");
        row("id invalid", with(base, "id", "not-a-uuid"), "“id”不是有效的 UUID：not-a-uuid");
        // Only the bare hyphenated form is read: braces, missing hyphens and a non-hex digit are
        // all refused.
        row("id in braces", with(base, "id", "{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"), "“id”");
        row("id without hyphens", with(base, "id", "1b4e28ba2fa111d2883f0016d3cca427"), "“id”");
        row("id with a non-hex digit", with(base, "id", "1b4e28ba-2fa1-11d2-883f-0016d3cca42g"),
            "“id”");
        row("day a string", with(base, "day", "2024-03-01"), "“day”：日期不是 JSON 对象");
        row("day without year", with(base, "day", parse(R"({"month":3,"day":1})")),
            "“day”：日期缺少“year”");
        row("day with null month",
            with(base, "day", parse(R"({"year":2024,"month":null,"day":1})")),
            "“day”：日期缺少“month”");
        row("day with fraction", with(base, "day", parse(R"({"year":2024,"month":3,"day":1.5})")),
            "“day”：日期“day”不是范围内的整数");
        // 1e30 is a valid JSON number but out of integer range, so it gets the range message; a
        // text year gets the plain "not an integer" message instead.
        row("year 1e30", with(base, "day", parse(R"({"year":1e30,"month":3,"day":1})")),
            "“day”：日期“year”不是范围内的整数");
        row("year a string", with(base, "day", parse(R"({"year":"1","month":3,"day":1})")),
            "“day”：日期“year”不是整数");
        // The item itself must be an object; a null item is refused, not skipped.
        row("not an object", QJsonValue(5), "条目不是 JSON 对象");
        row("null", QJsonValue(QJsonValue::Null), "条目不是 JSON 对象");

        // Rows that Qt's JSON values cannot express.
        const QByteArray item(itemJson);
        const auto text = [](const char* name, const QByteArray& item, const char* error) {
            QTest::newRow(name) << fileWith(item) << QString::fromUtf8(error);
        };
        // A 20-digit integer is put in as raw text because a QJsonValue would hold it only as a
        // double.
        text("year beyond 64 bits",
             QByteArray(item).replace(R"("year": 1960)", R"("year": 99999999999999999999)"),
             "“day”：日期“year”不是范围内的整数");
        // As the expected message shows, the earlier numeric title is still refused even though a
        // text title follows it.
        text("a later member replaces an earlier one",
             QByteArray(item).replace(R"("title": "妈妈生日")", R"("title": 5, "title": "t")"),
             "“title”不是文本");
        // A later null overrides the earlier text, so the title counts as missing.
        text("a later null member counts as missing",
             QByteArray(item).replace(R"("title": "妈妈生日")", R"("title": "t", "title": null)"),
             "缺少“title”");
    }
    void reading() {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        const auto item = readOne(file);
        if (error.isEmpty()) {
            QVERIFY2(item, item ? "" : qPrintable(item.error()));
        } else {
            QVERIFY(!item);
            // A prefix match, unlike remindAhead below, which compares the whole message.
            QVERIFY2(item.error().startsWith(error), qPrintable(item.error()));
        }
    }

    void remindAhead_data() {
        QTest::addColumn<QJsonValue>("value"); // undefined: no member
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("remind");
        QTest::addColumn<int>("read");
        // value, kind and remind are set on the sample item. The test then checks the lead time
        // that is read, whether it is written, and that the item survives a round trip.
        QTest::addColumn<QString>("error"); // empty when the item reads
        const QJsonValue missing = QJsonValue::Undefined;
        const QString none;
        // A missing or null lead time reads as 0, meaning no lead time; 3.0 is whole, so it reads
        // as 3.
        QTest::newRow("none") << missing << "birthday" << true << 0 << none;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "birthday" << true << 0 << none;
        QTest::newRow("one day") << QJsonValue(1) << "birthday" << true << 1 << none;
        QTest::newRow("three days") << QJsonValue(3) << "anniversary" << true << 3 << none;
        QTest::newRow("seven days") << QJsonValue(7) << "birthday" << true << 7 << none;
        QTest::newRow("written as 3.0") << QJsonValue(3.0) << "birthday" << true << 3 << none;
        // Kept only where it counts, so that the item equals what the next save writes.
        QTest::newRow("without the reminder") << QJsonValue(3) << "birthday" << false << 0 << none;
        QTest::newRow("on a task") << QJsonValue(3) << "task" << true << 0 << none;

        // Only 1, 3 and 7 are allowed, and the check runs even where the value would be dropped
        // afterwards. A fraction gets the range message; text and booleans get "not an integer".
        const QString choices = QStringLiteral("“remindAhead”只能是 1、3 或 7");
        QTest::newRow("zero") << QJsonValue(0) << "birthday" << true << 0 << choices;
        QTest::newRow("two") << QJsonValue(2) << "birthday" << true << 0 << choices;
        QTest::newRow("negative") << QJsonValue(-3) << "birthday" << true << 0 << choices;
        QTest::newRow("a year") << QJsonValue(365) << "birthday" << true << 0 << choices;
        QTest::newRow("checked without the reminder too")
            << QJsonValue(2) << "birthday" << false << 0 << choices;
        QTest::newRow("a fraction") << QJsonValue(1.5) << "birthday" << true << 0
                                    << QStringLiteral("“remindAhead”不是范围内的整数");
        QTest::newRow("text") << QJsonValue("3") << "birthday" << true << 0
                              << QStringLiteral("“remindAhead”不是整数");
        QTest::newRow("a flag") << QJsonValue(true) << "birthday" << true << 0
                                << QStringLiteral("“remindAhead”不是整数");
    }
    void remindAhead() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, kind);
        QFETCH(bool, remind);
        QFETCH(int, read);
        QFETCH(QString, error);
        QJsonObject object = with(parse(itemJson), "remindAhead", value);
        object = with(with(object, "kind", kind), "remind", remind);
        const auto item = readOne(fileWith(object));
        if (!error.isEmpty()) {
            QVERIFY(!item);
            // An exact comparison, so the message must carry no extra text.
            QCOMPARE(item.error(), error);
            return;
        }
        QVERIFY2(item, item ? "" : qPrintable(item.error()));
        QCOMPARE(item->remindAhead, read);
        // The member is written exactly when the lead time read is non-zero.
        QCOMPARE(writtenMembers(*item).contains("remindAhead"), read != 0);
        const QByteArray text = DocumentCodec::encode({.schema = 1, .items = {*item}});
        QCOMPARE(readOne(text).value(), *item);
        if (read != 0)
            QVERIFY(text.contains(QByteArray("\"remind\" : true,\n      \"remindAhead\" : ") +
                                  QByteArray::number(read) + ",\n      \"title\""));
    }

    // The field may hold 3 without being written; it is written only while remind is on and the
    // kind is not task.
    void aLeadTimeIsWrittenOnlyWhereItCounts() {
        DayItem item = testing::validItem();
        item.kind = ItemKind::birthday;
        item.day = Day(1990, 5, 1);
        item.remindAhead = 3;
        QVERIFY(!writtenMembers(item).contains("remindAhead"));
        item.remind = true;
        QVERIFY(writtenMembers(item).contains("remindAhead"));
        item.kind = ItemKind::task;
        QVERIFY(!writtenMembers(item).contains("remindAhead"));
    }

    void laterDayReplacesEarlier() {
        // The sample already has a day earlier on, so this inserted second day comes later and
        // wins: 2001-01-02 replaces 1960-02-29. A later null likewise removes the day.
        const auto item = readOne(fileWith(QByteArray(itemJson).replace(
            R"("important")", R"("day": {"year": 2001, "month": 1, "day": 2}, "important")")));
        QVERIFY(item);
        QCOMPARE(item->day, std::optional(Day(2001, 1, 2)));
        const auto absent = readOne(fileWith(
            QByteArray(itemJson).replace(R"("important")", R"("day": null, "important")")));
        QVERIFY(absent);
        QCOMPARE(absent->day, std::nullopt);
    }

    void dayReadsAnyRange() {
        const auto item = readOne(
            fileWith(with(parse(itemJson), "day", parse(R"({"year":-5,"month":0,"day":99})"))));
        QCOMPARE(item.value().day, std::optional(Day(-5, 0, 99)));

        DayItem extreme = testing::validItem();
        // These are the largest and smallest 64-bit values; the smallest is written as -max - 1
        // because 9223372036854775808 is not a valid signed literal to negate. Both are written as
        // exact integers and read back equal.
        extreme.day = Day(9223372036854775807, 1, -9223372036854775807 - 1);
        const QByteArray text = DocumentCodec::encode({.schema = 1, .items = {extreme}});
        QVERIFY(text.contains("\"year\" : 9223372036854775807"));
        QCOMPARE(readOne(text).value(), extreme);
    }
};

QTEST_GUILESS_MAIN(TestItemFormat)
#include "tst_itemformat.moc"
