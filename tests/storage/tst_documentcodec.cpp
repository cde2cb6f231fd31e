/*
 * Tests `DocumentCodec` encoding and decoding of `DayDocument`. Encoding must match a stored
 * layout byte for byte and produce the same bytes every time. Decoding must ignore member order
 * and unknown members and must reject malformed input with a message that begins with a fixed
 * prefix. Strings are cross-checked against QJsonDocument, whose parser is separate from the
 * codec. Randomly damaged copies and 50 MB of random bytes exercise the reader. Whatever the
 * reader accepts must survive re-encoding unchanged.
 */
#include "storage/DocumentCodec.h"
#include "support/StorageFixtures.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>
#include <limits>

using namespace kelmo;

namespace {

// Fills every optional field, so the layout test covers all members. The fixed UUID, the leap day
// 1960-02-29, the fractional `completedAt` and a note with a newline, a quote and a backslash all
// must appear exactly as in layout.json.
DayItem fullItem() {
    DayItem item =
        testing::validItem(QStringLiteral("妈妈/爸爸的生日"), ItemKind::birthday, Day(1960, 2, 29));
    item.id = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
    item.important = true;
    item.remind = true;
    item.completedAt = 787654400.25;
    item.note = QStringLiteral("第一行\n\"引号\" \\ 结束");
    return item;
}

// Fixed id and timestamps, so the encoded bytes are the same on every run.
DayItem minimalItem() {
    DayItem item = testing::validItem(QStringLiteral("买菜"));
    item.id = QUuid::fromString(QStringLiteral("C0FFEE00-0000-4000-8000-0000000000AB"));
    item.createdAt = 0;
    item.updatedAt = 1;
    return item;
}

} // namespace

class TestDocumentCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exactLayout() {
        const DayDocument document{.schema = 1, .items = {fullItem(), minimalItem()}};
        const QByteArray expected = testing::readFile(KELMO_TEST_DATA "/layout.json");
        // A missing or unreadable fixture fails here, not as a confusing layout mismatch.
        QVERIFY(!expected.isEmpty());
        const QByteArray encoded = DocumentCodec::encode(document);
        // The comparison is made as QString so that a failure prints readable text.
        QCOMPARE(QString::fromUtf8(encoded), QString::fromUtf8(expected));
    }

    void emptyDocument() {
        // Shows the house format: two-space indent, " : " between key and value, "items" before
        // "schema", and a final newline. It also shows that a default `DayDocument` has schema 1.
        QCOMPARE(DocumentCodec::encode(DayDocument{}),
                 "{\n  \"items\" : [],\n  \"schema\" : 1\n}\n");
        QCOMPARE(DocumentCodec::decode(DocumentCodec::encode(DayDocument{})).value(),
                 DayDocument{});
    }

    void roundTrip_data() {
        QTest::addColumn<DayDocument>("document");
        QTest::newRow("empty") << DayDocument{};
        QTest::newRow("varied") << testing::variedDocument(500);
        DayItem odd = minimalItem();
        odd.title = QStringLiteral("\u0000\u0001\u001f\u007f\u2028\u2029\"\\/ \U0001F600");
        odd.title[0] = QChar(0);
        odd.note = QStringLiteral("\r\n\t\b\f");
        // The extreme Day fields and the doubles (negative zero, the smallest denormal, the
        // largest finite value) must all come back exactly, sign and bits included.
        odd.day = Day(std::numeric_limits<qint64>::min(), -1, std::numeric_limits<qint64>::max());
        odd.createdAt = -0.0;
        odd.updatedAt = std::numeric_limits<double>::denorm_min();
        odd.completedAt = std::numeric_limits<double>::max();
        QTest::newRow("odd text and extreme numbers") << DayDocument{.schema = 1, .items = {odd}};
        // A negative schema is not rejected by decode; it must simply round-trip.
        QTest::newRow("other schema") << DayDocument{.schema = -7, .items = {}};
    }
    void roundTrip() {
        QFETCH(DayDocument, document);
        const QByteArray encoded = DocumentCodec::encode(document);
        // Encoding twice must give identical bytes, and so must re-encoding the decoded document.
        QCOMPARE(DocumentCodec::encode(document), encoded);
        const auto decoded = DocumentCodec::decode(encoded);
        QVERIFY2(decoded, decoded ? "" : qPrintable(decoded.error()));
        QCOMPARE(*decoded, document);
        QCOMPARE(DocumentCodec::encode(*decoded), encoded);
    }

    // Every character that needs care, at every place within and around a run the writer
    // takes several characters at a time: Qt's reader, which shares no code with ours, must
    // see the text that was written.
    void stringsAsQtReadsThem() {
        // Covers the JSON escapes, control characters and DEL, both ends of the two-byte UTF-8
        // range, a three-byte character, U+FEFF and a character that needs a surrogate pair.
        const QList<QString> specials{
            "\"",     "\\",     "\n", QString(QChar(1)), QString(QChar(0x1F)), "\u007f", "\u0080",
            "\u00e9", "\u07ff", "栖", "\ufeff",          "\U0001F600"};
        for (const QString& special : specials) {
            for (int at = 0; at < 20; ++at) {
                DayItem item = minimalItem();
                // Twenty padding letters are kept, with the special character at every position
                // from 0 to 19. For example, at = 3 gives "aaa", then the special character, then
                // 16 letters "b".
                item.title = QString(at, 'a') + special + QString(19 - at, 'b');
                const QByteArray text = DocumentCodec::encode({.schema = 1, .items = {item}});
                const QJsonDocument qt = QJsonDocument::fromJson(text);
                QCOMPARE(qt["items"][0]["title"].toString(), item.title);
                QCOMPARE(DocumentCodec::decode(text).value().items[0].title, item.title);
            }
        }
    }

    void membersInAnyOrder() {
        // Members are out of order at both levels, an unknown "extra" member holds nested values
        // that must be skipped, and the id is in lower case.
        const QByteArray text =
            "{\"schema\":1,\"extra\":{\"x\":[1,{}]},\"items\":[{\"updatedAt\":2,"
            "\"remind\":true,\"note\":\"n\",\"kind\":\"anniversary\",\"important\":"
            "false,\"id\":\"c0ffee00-0000-4000-8000-0000000000ab\",\"day\":{\"month\":"
            "5,\"day\":1,\"year\":2030},\"createdAt\":1,\"title\":\"t\"}]}";
        const auto decoded = DocumentCodec::decode(text);
        QVERIFY2(decoded, decoded ? "" : qPrintable(decoded.error()));
        QCOMPARE(decoded->items.size(), 1);
        QCOMPARE(decoded->items[0].day, std::optional(Day(2030, 5, 1)));
        QVERIFY(decoded->items[0].remind);
    }

    void decodeFailures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A complete item without "day". It spans a line break inside the JSON, which counts as
        // whitespace.
        const QByteArray item = R"({"id":"C0FFEE00-0000-4000-8000-0000000000AB","title":"t",
            "kind":"task","important":false,"note":"","remind":false,"createdAt":0,"updatedAt":0})";

        QTest::newRow("empty") << QByteArray() << "数据文件是空的";
        QTest::newRow("white space only") << QByteArray(" \n\t ") << "数据文件是空的";
        QTest::newRow("array") << QByteArray("[]") << "数据文件的内容不是 JSON 对象";
        QTest::newRow("string") << QByteArray("\"x\"") << "数据文件";
        QTest::newRow("truncated") << QByteArray(R"({"items":[)") << "数据文件不是有效的 JSON：";
        QTest::newRow("no schema") << QByteArray(R"({"items":[]})") << "数据文件缺少“schema”";
        QTest::newRow("null schema")
            << QByteArray(R"({"items":[],"schema":null})") << "数据文件缺少“schema”";
        QTest::newRow("schema as text")
            << QByteArray(R"({"items":[],"schema":"1"})") << "数据文件的“schema”不是整数";
        QTest::newRow("schema 1.5")
            << QByteArray(R"({"items":[],"schema":1.5})") << "数据文件的“schema”不是整数";
        QTest::newRow("schema 1e30")
            << QByteArray(R"({"items":[],"schema":1e30})") << "数据文件的“schema”不是整数";
        QTest::newRow("schema beyond 64 bits")
            << QByteArray(R"({"items":[],"schema":99999999999999999999})")
            << "数据文件的“schema”不是整数";
        QTest::newRow("no items") << QByteArray(R"({"schema":1})") << "数据文件缺少“items”";
        QTest::newRow("items an object")
            << QByteArray(R"({"items":{},"schema":1})") << "数据文件的“items”不是数组";
        QTest::newRow("item a number") << QByteArray(R"({"items":[1],"schema":1})")
                                       << "数据文件第 1 条记录无法读取：条目不是 JSON 对象";
        // The first copy is valid, so the error must name record 2 and the kind spelling "Task".
        QTest::newRow("second item broken")
            << QByteArray(R"({"items":[)" + item + "," +
                          QByteArray(item).replace("\"task\"", "\"Task\"") + R"(],"schema":1})")
            << "数据文件第 2 条记录无法读取：“kind”不是已知的种类：Task";
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"items\":[],\"schema\":1,\"x\":\"\xff\xfe\"}")
            << "数据文件不是有效的 JSON：";
        // 100000 unclosed brackets must produce an error, not exhaust the reader.
        QTest::newRow("deep nesting") << QByteArray(100000, '[') << "数据文件不是有效的 JSON：";
        QTest::newRow("deep nesting of objects")
            << QByteArray("{\"a\":").repeated(100000) << "数据文件不是有效的 JSON：";
        // 1e400 is beyond the range of a double, so it is reported as invalid JSON, not as a
        // non-integer schema.
        QTest::newRow("number too large")
            << QByteArray(R"({"items":[],"schema":1e400})") << "数据文件不是有效的 JSON：";
        QTest::newRow("trailing garbage")
            << QByteArray(R"({"items":[],"schema":1} x)") << "数据文件不是有效的 JSON：";
    }
    void decodeFailures() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const auto decoded = DocumentCodec::decode(bytes);
        QVERIFY(!decoded);
        // Only the prefix is fixed; any detail after it may vary.
        QVERIFY2(decoded.error().startsWith(message), qPrintable(decoded.error()));
    }

    void parseErrorsSayWhere() {
        const auto decoded = DocumentCodec::decode(R"({"items":[], "schema":1,,})");
        QVERIFY(!decoded);
        // Position 24 is the zero-based offset of the second comma: `,` at 23 follows `1` at 22.
        QVERIFY2(decoded.error().contains("（位置 24）"), qPrintable(decoded.error()));
    }

    // UTF-8 cannot hold a lone surrogate: it is written as U+FFFD, and the file stays readable.
    void loneSurrogate() {
        DayItem item = minimalItem();
        item.title = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        const auto decoded =
            DocumentCodec::decode(DocumentCodec::encode({.schema = 1, .items = {item}}));
        QVERIFY(decoded);
        QCOMPARE(decoded->items[0].title, QStringLiteral("a\uFFFDb"));

        // Read from an escape it is U+FFFD too, so what is loaded equals what the next save writes.
        item.title = QStringLiteral("x");
        QByteArray escaped = DocumentCodec::encode({.schema = 1, .items = {item}});
        // This string match relies on the encoder writing `"title" : "x"` with spaces around the
        // colon. It swaps in the JSON escape of a lone high surrogate.
        escaped.replace("\"title\" : \"x\"", "\"title\" : \"a\\ud800b\"");
        const auto fromEscape = DocumentCodec::decode(escaped);
        QVERIFY(fromEscape);
        QCOMPARE(fromEscape->items[0].title, QStringLiteral("a\uFFFDb"));
    }

    // Damaged copies of a real file never crash the reader, and whatever reads is written back
    // in a form that reads the same.
    void damagedFiles() {
        const QByteArray original = DocumentCodec::encode(testing::variedDocument(8, 3));
        // A fixed seed makes all 3000 rounds repeat exactly from run to run.
        QRandomGenerator random(5);
        // JSON punctuation, digits, letters from the literals, a space, a UTF-8 continuation byte,
        // a lead byte and 0xFF. Subtracting 1 from `sizeof` skips the terminating NUL.
        const char pieces[] = "{}[],:\"\\-.0123456789eEtrufalsn \x80\xC3\xFF";
        int readable = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray text = original;
            // Each round makes 1 to 4 edits. Each edit either overwrites one byte or deletes 1 to
            // 8 bytes.
            for (int e = 0, edits = 1 + random.bounded(4); e < edits; ++e) {
                const qsizetype at = random.bounded(text.size());
                if (random.bounded(2) == 0)
                    text[at] = pieces[random.bounded(int(sizeof pieces) - 1)];
                else
                    text.remove(at, 1 + random.bounded(8));
            }
            const auto decoded = DocumentCodec::decode(text);
            if (!decoded)
                continue;
            ++readable;
            // Whatever the reader accepted must re-encode into text that decodes to an equal
            // document.
            QCOMPARE(DocumentCodec::decode(DocumentCodec::encode(*decoded)).value(), *decoded);
        }
        // Guards against every mutation being rejected, which would leave the round-trip check
        // never run.
        QVERIFY(readable > 0);
    }

    void garbage() {
        QRandomGenerator random(7);
        QByteArray bytes(50 * 1024 * 1024, Qt::Uninitialized);
        // 50 MiB divides by 4, so `fillRange` covers the whole buffer with random words.
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        // The random bytes are tried bare, inside an open string in the items array, and as the
        // value of an object member. Each of the three must be refused.
        for (QByteArray prefix :
             {QByteArray(), QByteArray("{\"items\":[\""), QByteArray("{\"a\":")}) {
            const auto decoded = DocumentCodec::decode(prefix + bytes);
            QVERIFY(!decoded);
        }
    }
};

QTEST_GUILESS_MAIN(TestDocumentCodec)
#include "tst_documentcodec.moc"
