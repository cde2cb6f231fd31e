/*
 * Checks a JSON reader against Qt's own parser. readAny walks whatever the reader yields into a
 * QJsonValue tree, and readDocument turns any input left after the value into a failure and
 * fetches the reader's error text. The data rows check which texts are accepted, including the
 * nesting limit and UTF-8 rules. The other slots check how numbers are typed, error messages with
 * their byte offsets, the lasting failed state, and randomly damaged documents compared with Qt's
 * reading.
 */
#include "storage/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace kelmo;

namespace {

// Everything the reader gives, as Qt's JSON values, to compare with Qt's own reading.
std::optional<QJsonValue> readAny(JsonReader& reader) {
    // Each branch consumes exactly one value. A nullopt from any nested call is passed straight
    // up, so one error ends the whole walk.
    switch (reader.peek()) {
    case JsonReader::Type::object: {
        QJsonObject object;
        reader.enterObject();
        std::string_view name;
        while (reader.nextMember(name)) {
            auto value = readAny(reader);
            if (!value)
                return std::nullopt;
            object.insert(QString::fromUtf8(name.data(), qsizetype(name.size())), *value);
        }
        // nextMember returns false both at the closing brace and on an error, and failed() tells
        // the two apart.
        return reader.failed() ? std::nullopt : std::optional<QJsonValue>(object);
    }
    case JsonReader::Type::array: {
        QJsonArray array;
        reader.enterArray();
        while (reader.nextElement()) {
            auto value = readAny(reader);
            if (!value)
                return std::nullopt;
            array.append(*value);
        }
        return reader.failed() ? std::nullopt : std::optional<QJsonValue>(array);
    }
    case JsonReader::Type::string: {
        QString text;
        return reader.readString(text) ? std::optional<QJsonValue>(text) : std::nullopt;
    }
    case JsonReader::Type::number: {
        JsonNumber number;
        if (!reader.readNumber(number))
            return std::nullopt;
        // A number with an integer part becomes a 64-bit integer value, so the largest qint64
        // compares exactly. A number without one, such as 2.5 or one beyond 64 bits, becomes a
        // double.
        return number.integer ? QJsonValue(*number.integer) : QJsonValue(number.value);
    }
    case JsonReader::Type::boolean: {
        bool flag = false;
        return reader.readBool(flag) ? std::optional<QJsonValue>(flag) : std::nullopt;
    }
    case JsonReader::Type::null:
        return reader.readNull() ? std::optional<QJsonValue>(QJsonValue::Null) : std::nullopt;
    // Type::end means no value can start here, and skipValue is what makes the reader record an
    // error, so that error() has text for readDocument.
    case JsonReader::Type::end:
        reader.skipValue(); // records the error
        return std::nullopt;
    }
    // Reached only for a Type value outside the listed cases.
    return std::nullopt;
}

std::optional<QJsonValue> readDocument(QByteArrayView text, QString* error = nullptr) {
    JsonReader reader(text);
    auto value = readAny(reader);
    // A complete value followed by anything but white space, as in "{} x" or "{}{}", counts as a
    // failure.
    if (value && !reader.atEnd())
        value.reset();
    if (!value && error)
        *error = reader.error();
    return value;
}

} // namespace

class TestJsonReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validity_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        // Takes a QByteArray, so that rows built with an explicit length keep their embedded NUL
        // bytes.
        const auto row = [](const char* name, QByteArray text, bool valid) {
            QTest::newRow(name) << text << valid;
        };
        row("empty object", "{}", true);
        row("white space around", " \t\r\n{ } \n", true);
        row("byte order mark", "\xEF\xBB\xBF{}", true);
        row("nested", R"({"a":[1,{"b":null},true,false,"x"]})", true);
        row("escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD83D\\uDE00\"]", true);
        row("lone surrogate escape", "[\"\\ud800\"]", true);
        row("numbers", "[0,-0,1.5,-2e10,3E+2,4e-2,1e-400,9223372036854775807]", true);
        row("integer beyond 64 bits", "[99999999999999999999]", true);
        row("UTF-8 of every length", "[\"\xC3\xA9\xE6\xA0\x96\xF0\x9F\x98\x80\"]", true);
        row("nothing", "", false);
        row("only a byte order mark", "\xEF\xBB\xBF", false);
        row("trailing comma in object", R"({"a":1,})", false);
        row("trailing comma in array", "[1,]", false);
        row("leading comma", "[,1]", false);
        row("missing comma", "[1 2]", false);
        row("missing colon", R"({"a" 1})", false);
        row("name not a string", "{a:1}", false);
        row("single quotes", "['a']", false);
        row("leading zero", "[01]", false);
        row("bare fraction point", "[1.]", false);
        row("fraction without integer", "[.5]", false);
        row("plus sign", "[+1]", false);
        row("empty exponent", "[1e]", false);
        row("number too large", "[1e400]", false);
        row("infinity", "[Infinity]", false);
        row("not a number", "[NaN]", false);
        row("truncated literal", "[tru]", false);
        row("raw tab in string", "[\"a\tb\"]", false);
        row("raw line feed in string", "[\"a\nb\"]", false);
        row("unknown escape", "[\"\\x\"]", false);
        row("short unicode escape", "[\"\\u12\"]", false);
        row("unterminated string", "[\"abc", false);
        row("unterminated array", "[1", false);
        row("overlong encoding", "[\"\xC0\xAF\"]", false);
        row("encoded surrogate", "[\"\xED\xA0\x80\"]", false);
        row("beyond U+10FFFF", "[\"\xF4\x90\x80\x80\"]", false);
        row("truncated sequence", "[\"\xE6\xA0\"]", false);
        row("stray continuation byte", "[\"\x80\"]", false);
        row("invalid byte in a name", "{\"\xFF\":1}", false);
        row("garbage after", "{} x", false);
        row("second document", "{}{}", false);
        // The length of 3 is given explicitly because a C string would end at the NUL.
        row("NUL before", QByteArray("\0{}", 3), false);
        row("NUL after", QByteArray("{}\0", 3), false);
        // Exactly maxDepth levels are accepted and one more is rejected, so every bracket counts
        // as one level.
        row("deepest allowed",
            QByteArray(JsonReader::maxDepth, '[') + QByteArray(JsonReader::maxDepth, ']'), true);
        row("one level too deep",
            QByteArray(JsonReader::maxDepth + 1, '[') + QByteArray(JsonReader::maxDepth + 1, ']'),
            false);
        // readAny recurses once per level, so these rows also show that the reader's depth limit
        // stops 100 000 levels before the test's own stack could run out.
        row("100 000 open brackets", QByteArray(100000, '['), false);
        row("100 000 nested objects", QByteArray("{\"a\":").repeated(100000), false);
    }
    void validity() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QString error;
        const auto value = readDocument(text, &error);
        QVERIFY2(value.has_value() == valid, qPrintable(error));
        if (!valid)
            QVERIFY2(error.contains("（位置 "), qPrintable(error));
        // What this reader accepts, Qt's reader accepts with the same values; the exceptions are
        // a number too small to represent, which reads as zero here, and a lone surrogate, which
        // reads as U+FFFD here.
        if (valid && !text.contains("1e-400") && !text.contains("\\ud800")) {
            // Only one direction is checked. Qt's top level is an object or an array, so the value
            // is wrapped the same way for comparison.
            QJsonParseError qtError;
            const QJsonDocument qt = QJsonDocument::fromJson(text, &qtError);
            QCOMPARE(qtError.error, QJsonParseError::NoError);
            QCOMPARE(*value, qt.isObject() ? QJsonValue(qt.object()) : QJsonValue(qt.array()));
        }
    }

    void values() {
        const auto value =
            readDocument("{\"s\":\"a\\u00e9\\uD83D\\uDE00\\/"
                         "\",\"i\":-42,\"d\":787654321.12345695,\"f\":3.0,\"z\":-0.0,"
                         R"("big":1e30,"max":9223372036854775807,"tiny":1e-400})");
        QVERIFY(value);
        const QJsonObject object = value->toObject();
        QCOMPARE(object["s"].toString(), QStringLiteral("aé😀/"));
        QCOMPARE(object["i"].toInteger(), -42);
        // The double must come back bit for bit, not merely close.
        QCOMPARE(object["d"].toDouble(), 787654321.12345695);
        QCOMPARE(object["f"].toInteger(), 3);
        QCOMPARE(object["big"].toDouble(), 1e30);
        QCOMPARE(object["max"].toInteger(), std::numeric_limits<qint64>::max());
        // 1e-400 underflows to zero and is accepted, whereas 1e400 is rejected as too large.
        QCOMPARE(object["tiny"].toDouble(), 0.0);

        JsonReader reader("[1e30, 2.5, 99999999999999999999, -9223372036854775808]");
        reader.enterArray();
        JsonNumber number;
        QVERIFY(reader.nextElement() && reader.readNumber(number));
        // 1e30 exceeds qint64, so it carries no integer. 2.5 carries none because it has a
        // fraction.
        QVERIFY(!number.integer);
        QVERIFY(reader.nextElement() && reader.readNumber(number));
        QVERIFY(!number.integer);
        QVERIFY(reader.nextElement() && reader.readNumber(number));
        QVERIFY(!number.integer);
        // Twenty nines overflow 64 bits, so only the double is kept, and it rounds to 1e20.
        QCOMPARE(number.value, 1e20);
        QVERIFY(reader.nextElement() && reader.readNumber(number));
        // The smallest qint64 still fits, so its sign is handled without overflowing.
        QCOMPARE(number.integer, std::numeric_limits<qint64>::min());
    }

    void errorsNameTheOffset() {
        QString error;
        QVERIFY(!readDocument(R"({"a":1,,})", &error));
        // Offsets are zero-based byte indexes. In {"a":1,,} the second comma is at index 7, where
        // a name should begin.
        QCOMPARE(error, "这里应是成员名称（位置 7）");
        QVERIFY(!readDocument("[\"ok\", \"\xC3\x28\"]", &error));
        // The lead byte \xC3 sits at index 8, and the byte after it, 0x28, is not a continuation
        // byte, so the error points at the start of the sequence.
        QCOMPARE(error, "无效的 UTF-8 编码（位置 8）");
    }

    void afterAnErrorEverythingFails() {
        // The text ends right after the comma, so the second nextElement fails. The checks below
        // show the failure is lasting: skipValue fails, atEnd is false, and peek reports end.
        JsonReader reader("[1,");
        reader.enterArray();
        JsonNumber number;
        QVERIFY(reader.nextElement() && reader.readNumber(number));
        QVERIFY(!reader.nextElement());
        QVERIFY(reader.failed());
        QVERIFY(!reader.skipValue());
        QVERIFY(!reader.atEnd());
        QCOMPARE(reader.peek(), JsonReader::Type::end);
    }

    // Damaged copies of a valid document: no crash, and whatever this reader accepts, Qt's
    // reader accepts with the same values.
    void damagedDocuments() {
        const QByteArray original =
            "{\"items\":[{\"a\":\"x\\u00e9\\n\",\"b\":[1,2.5,-3e2,true,null],"
            R"("c":{"d":"栖页"}}],"schema":1})";
        QRandomGenerator random(1);
        // The pieces are JSON syntax characters, the letters of true, false and null, and bytes
        // that break UTF-8. The sizeof minus 1 below leaves out the terminating NUL.
        const char pieces[] = "{}[],:\"\\-+.0123456789eEtrufalsn \x80\xC3\xFF";
        for (int round = 0; round < 20000; ++round) {
            QByteArray text = original;
            const int edits = 1 + random.bounded(3);
            for (int e = 0; e < edits; ++e) {
                // The position may equal the size, so text can be inserted at the very end.
                // Removal and replacement check that a byte exists there first.
                const qsizetype at = random.bounded(text.size() + 1);
                switch (random.bounded(3)) {
                case 0:
                    text.insert(at, pieces[random.bounded(int(sizeof pieces) - 1)]);
                    break;
                case 1:
                    if (at < text.size())
                        text.remove(at, 1);
                    break;
                default:
                    if (at < text.size())
                        text[at] = pieces[random.bounded(int(sizeof pieces) - 1)];
                }
            }
            const auto ours = readDocument(text);
            // Texts this reader rejects are skipped even if Qt accepts them. Only what this reader
            // accepts must match Qt.
            if (!ours)
                continue;
            QJsonParseError qtError;
            const QJsonDocument qt = QJsonDocument::fromJson(text, &qtError);
            QVERIFY2(qtError.error == QJsonParseError::NoError, text.constData());
            QVERIFY2(*ours == (qt.isObject() ? QJsonValue(qt.object()) : QJsonValue(qt.array())),
                     text.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
