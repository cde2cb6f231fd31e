// Reading the item list in parts on several threads must give exactly what reading it one item
// after another gives: the same items, or the same error at the same position.
#include "storage/DocumentCodec.h"
#include "storage/ItemsInParts.h"
#include "support/ModelPrinting.h"
#include "support/StorageFixtures.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

using namespace kelmo;

namespace {

using Decoded = std::expected<DayDocument, QString>;

Decoded oneByOne(QByteArrayView text) {
    return DocumentCodec::decode(text, ItemSplit{.parts = 1});
}

// Parts as small as they come, so that even a short text is split.
ItemSplit smallParts(int parts) {
    return ItemSplit{.parts = parts, .minPartBytes = 1};
}

// anyOutcome: for rows where either of the first two is right.
enum Outcome { anyOutcome = -1, joined, readOneByOne, readerMisplaced };

// Reads the "items" array of the text in parts: whether the parts joined up, and whether the
// reader then stands where reading the array one value after another leaves it, or else where it
// was.
Outcome readInParts(QByteArrayView text, ItemSplit split) {
    JsonReader reader(text);
    std::string_view name;
    reader.enterObject();
    while (reader.nextMember(name) && name != "items")
        reader.skipValue();
    if (reader.failed() || !reader.enterArray())
        return readOneByOne;
    JsonReader whole = reader;
    const qsizetype before = reader.offset();
    if (!ItemsInParts::read(reader, split))
        return reader.offset() == before && !reader.failed() ? readOneByOne : readerMisplaced;
    while (whole.nextElement())
        whole.skipValue();
    return !whole.failed() && whole.offset() == reader.offset() ? joined : readerMisplaced;
}

QString describe(const Decoded& decoded) {
    return decoded ? QStringLiteral("%1 items").arg(decoded->items.size()) : decoded.error();
}

// The same outcome as one by one, for every split given.
void compareWithOneByOne(const QByteArray& text, const QList<int>& splits) {
    const Decoded expected = oneByOne(text);
    for (const int parts : splits) {
        const Decoded decoded = DocumentCodec::decode(text, smallParts(parts));
        QVERIFY2(decoded.has_value() == expected.has_value(),
                 qPrintable(QStringLiteral("%1 parts: %2, one by one: %3")
                                .arg(parts)
                                .arg(describe(decoded), describe(expected))));
        if (expected)
            QCOMPARE(*decoded, *expected);
        else
            QCOMPARE(decoded.error(), expected.error());
    }
}

// Texts that look like the line before an item, in every place a string can hold them.
DayDocument lookAlikeDocument() {
    const QStringList texts{QStringLiteral("},{"),
                            QStringLiteral("\n    {"),
                            QStringLiteral("\n    },\n    {"),
                            QStringLiteral("    {\"id\" : \"x\"}"),
                            QStringLiteral("\\n    {"),
                            QStringLiteral("\r\n    {\r\n"),
                            QStringLiteral("]\n}\n"),
                            QStringLiteral("栖页\n    {栖页")};
    DayDocument document = testing::variedDocument(3 * int(texts.size()), 11);
    for (qsizetype i = 0; i < document.items.size(); ++i) {
        const QString& text = texts[i % texts.size()];
        if (i % 3 == 0)
            document.items[i].title = text;
        else if (i % 3 == 1)
            document.items[i].note = text;
        else
            document.items[i].note = text + text + QStringLiteral("尾");
    }
    return document;
}

// An item written by hand, with `extra` as the last member.
QByteArray handItem(int number, const QByteArray& extra = {}) {
    return QByteArrayLiteral(
               "{\n      \"createdAt\" : 1,\n      \"id\" : \"C0FFEE00-0000-4000-8000-") +
           QByteArray::number(100000000000 + number) +
           QByteArrayLiteral("\",\n      \"important\" : false,\n      \"kind\" : \"task\",\n"
                             "      \"note\" : \"\",\n      \"remind\" : false,\n"
                             "      \"title\" : \"t\",\n      \"updatedAt\" : 2") +
           extra + QByteArrayLiteral("\n    }");
}

QByteArray handDocument(const QList<QByteArray>& items, const QByteArray& lineBreak = "\n") {
    QByteArray text = "{\n  \"items\" : [";
    for (qsizetype i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : ",") + lineBreak + "    " + items[i];
    text += lineBreak + "  ],\n  \"schema\" : 1\n}\n";
    return text;
}

QList<int> allSplits(int most) {
    QList<int> splits;
    for (int parts = 2; parts <= most; ++parts)
        splits.append(parts);
    return splits;
}

} // namespace

class TestItemsInParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Files as the application writes them are read in parts, wherever the parts fall.
    void writtenFilesJoinUp_data() {
        QTest::addColumn<DayDocument>("document");
        QTest::newRow("varied") << testing::variedDocument(60, 2);
        QTest::newRow("varied, other seed") << testing::variedDocument(45, 9);
        QTest::newRow("text that looks like the line before an item") << lookAlikeDocument();
        DayDocument twoLong = testing::variedDocument(2, 4);
        twoLong.items[0].note = QString(5000, QChar(u'栖'));
        QTest::newRow("two items, one long") << twoLong;
    }
    void writtenFilesJoinUp() {
        QFETCH(DayDocument, document);
        const QByteArray text = DocumentCodec::encode(document);
        for (const int parts : allSplits(int(document.items.size()) + 3)) {
            QCOMPARE(readInParts(text, smallParts(parts)), joined);
            const Decoded decoded = DocumentCodec::decode(text, smallParts(parts));
            QVERIFY2(decoded, qPrintable(describe(decoded)));
            QCOMPARE(*decoded, document);
        }
    }

    // Parts are not made smaller than asked, and one part is read as before.
    void shortTextsAreNotSplit() {
        const QByteArray text = DocumentCodec::encode(testing::variedDocument(20, 5));
        QCOMPARE(readInParts(text, ItemSplit{.parts = 8, .minPartBytes = text.size()}),
                 readOneByOne);
        QCOMPARE(readInParts(text, ItemSplit{.parts = 1, .minPartBytes = 1}), readOneByOne);
        QCOMPARE(readInParts(text, ItemSplit{.parts = 8, .minPartBytes = text.size() / 3}), joined);
        QVERIFY(ItemSplit::forThisMachine().parts >= 1);
    }

    // Texts another program wrote: split or not, the outcome is the one of reading one by one.
    void otherLayouts_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Outcome>("outcome");
        const QByteArray written = DocumentCodec::encode(testing::variedDocument(30, 6));
        QTest::newRow("one line") << QJsonDocument::fromJson(written).toJson(QJsonDocument::Compact)
                                  << readOneByOne;
        QTest::newRow("Qt's indentation")
            << QJsonDocument::fromJson(written).toJson(QJsonDocument::Indented) << joined;
        QTest::newRow("carriage returns") << QByteArray(written).replace("\n", "\r\n") << joined;
        QTest::newRow("tabs") << QByteArray(written).replace("    ", "\t") << joined;
        QTest::newRow("items after the schema")
            << QByteArray(written)
                   .replace("{\n  \"items\"", "{\n  \"schema\" : 1,\n  \"items\"")
                   .replace("],\n  \"schema\" : 1\n}", "]\n}")
            << joined;
        QTest::newRow("items twice")
            << QByteArray(written).replace("\n  \"schema\"", "\n  \"items\" : [],\n  \"schema\"")
            << joined;
        QTest::newRow("first item on the bracket's line")
            << QByteArray(written).replace("[\n    {", "[ {") << readOneByOne;
        QTest::newRow("first item not an object")
            << QByteArray(written).replace("[\n    {", "[\n    1,\n    {") << readOneByOne;

        // The line before an item also inside an item: a part that begins there does not join
        // up, whether it is read at all depends on where the parts fall.
        const QByteArray inside =
            ",\n      \"zz\" : [\n    {\n      \"a\" : 1\n    },\n    {}\n  ]";
        QList<QByteArray> items;
        for (int i = 0; i < 12; ++i)
            items.append(handItem(i, i % 4 == 1 ? inside : QByteArray()));
        QTest::newRow("item indentation inside an item") << handDocument(items) << anyOutcome;
        // The same with whole items there, which read as items on their own.
        const QByteArray whole =
            ",\n      \"zz\" : [\n    " + handItem(100) + ",\n    " + handItem(101) + "\n  ]";
        QList<QByteArray> holders;
        for (int i = 0; i < 12; ++i)
            holders.append(handItem(i, i % 3 == 2 ? whole : QByteArray()));
        QTest::newRow("items inside an item") << handDocument(holders) << anyOutcome;

        // As deep as allowed inside an item, and one level deeper.
        const int free = JsonReader::maxDepth - 3; // the document, the list, the item
        for (const int depth : {free, free + 1}) {
            QList<QByteArray> deep;
            for (int i = 0; i < 12; ++i) {
                deep.append(handItem(i, i == 7 ? ",\n      \"zz\" : " + QByteArray(depth, '[') +
                                                     QByteArray(depth, ']')
                                               : QByteArray()));
            }
            QTest::addRow("nesting %d deep in an item", depth)
                << handDocument(deep) << (depth == free ? joined : readOneByOne);
        }
    }
    void otherLayouts() {
        QFETCH(QByteArray, text);
        QFETCH(Outcome, outcome);
        compareWithOneByOne(text, allSplits(14));
        const Outcome split = readInParts(text, smallParts(4));
        QVERIFY(split != readerMisplaced);
        if (outcome != anyOutcome)
            QCOMPARE(split, outcome);
    }

    // A fault in any item, in whichever part it falls, is reported as reading one by one
    // reports it: the same item number, the same position.
    void faultsInAnyPart_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("unknown kind") << QByteArray("\"task\"") << QByteArray("\"Task\"");
        QTest::newRow("missing comma")
            << QByteArray("\"createdAt\" : 1,") << QByteArray("\"createdAt\" : 1");
        QTest::newRow("raw line break in a string")
            << QByteArray("\"title\" : \"t\"") << QByteArray("\"title\" : \"t\n    {\"");
        QTest::newRow("closing brace missing")
            << QByteArray("\"updatedAt\" : 2\n    }") << QByteArray("\"updatedAt\" : 2\n");
        QTest::newRow("extra closing bracket")
            << QByteArray("\"updatedAt\" : 2\n    }") << QByteArray("\"updatedAt\" : 2\n    }]");
        QTest::newRow("invalid UTF-8") << QByteArray("\"t\"") << QByteArray("\"\xE6\xA0\"");
        QTest::newRow("not an object")
            << QByteArray("{\n      \"createdAt\"") << QByteArray("[],{\n      \"createdAt\"");
    }
    void faultsInAnyPart() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        constexpr int count = 10;
        for (int broken = 0; broken < count; ++broken) {
            QList<QByteArray> items;
            for (int i = 0; i < count; ++i) {
                QByteArray item = handItem(i);
                if (i == broken) {
                    QVERIFY(item.contains(from));
                    item.replace(from, to);
                }
                items.append(item);
            }
            const QByteArray text = handDocument(items);
            compareWithOneByOne(text, allSplits(count + 2));
            if (QTest::currentTestFailed())
                qInfo() << "item" << broken + 1 << "broken";
        }
    }

    // Damaged copies of a written file, damaged anywhere and in any way.
    void damagedFiles() {
        const QByteArray original = DocumentCodec::encode(lookAlikeDocument());
        QRandomGenerator random(13);
        const QList<QByteArray> pieces{"{",  "}",  "[",    "]",       ",",         ":",
                                       "\"", "\\", "\n",   "\n    {", "},\n    {", "\n  ],",
                                       "0",  "e",  "\xC3", "\xFF",    " "};
        for (int round = 0; round < 600; ++round) {
            QByteArray text = original;
            for (int e = 0, edits = 1 + random.bounded(3); e < edits; ++e) {
                const qsizetype at = random.bounded(text.size());
                switch (random.bounded(3)) {
                case 0:
                    text.insert(at, pieces[random.bounded(pieces.size())]);
                    break;
                case 1:
                    text.remove(at, 1 + random.bounded(12));
                    break;
                default:
                    text[at] = pieces[random.bounded(pieces.size())][0];
                }
            }
            compareWithOneByOne(text, {2, 3, random.bounded(4, 17)});
            if (QTest::currentTestFailed()) {
                qInfo() << "round" << round;
                return;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestItemsInParts)
#include "tst_itemsinparts.moc"
