/*
 * Tests how iCalendar bytes are decoded and how nesting is measured before they are parsed.
 * `birthdayIn` builds a one-event calendar in a chosen encoding, and `encodings` checks which
 * encodings `CalendarImport::decode` accepts and when it reports a GB18030 fallback. `nested`
 * builds deep BEGIN/END stacks. These feed `CalendarText::nestingDepth` and the refusal tests,
 * which expect an error message instead of a parse. The last two tests bound this from both sides:
 * exactly `maxNesting` levels still load, and 20000 sibling events are read in full. Every decode
 * uses the shared `shanghai` calendar.
 */
#include "storage/ical/CalendarImport.h"
#include "storage/ical/CalendarText.h"

#include <QStringEncoder>
#include <QTest>
#include <QTimeZone>

using namespace kelmo;

namespace {

// Shared by every decode call in this file, so all results are read against one time zone.
const Calendar shanghai(QTimeZone("Asia/Shanghai"));

// Builds a calendar with one yearly, date-only event whose SUMMARY is `title`. The text is then
// encoded as named: UTF-8 and Latin-1 go through QString's own converters, and any other name goes
// through QStringEncoder.
QByteArray birthdayIn(const QString& title, const char* encoding) {
    const QString text =
        QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\n"
                       "SUMMARY:%1\r\nDTSTART;VALUE=DATE:19620419\r\n"
                       "RRULE:FREQ=YEARLY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
            .arg(title);
    if (qstrcmp(encoding, "UTF-8") == 0)
        return text.toUtf8();
    if (qstrcmp(encoding, "Latin-1") == 0)
        return text.toLatin1();
    QStringEncoder encoder(encoding);
    return encoder(text);
}

// Puts every BEGIN before every END, so the depth equals `depth`. For "X-A" each pair is 11 + 9 =
// 20 bytes, so 300000 pairs come to the 6 MB the hostile row names.
QByteArray nested(const QByteArray& component, int depth) {
    return ("BEGIN:" + component + "\r\n").repeated(depth) +
           ("END:" + component + "\r\n").repeated(depth);
}

} // namespace

class CalendarTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title"); // empty: refused
        QTest::addColumn<bool>("gb18030");
        QTest::newRow("UTF-8") << birthdayIn(QStringLiteral("妈妈生日"), "UTF-8") << "妈妈生日"
                               << false;
        QTest::newRow("UTF-8 with a byte order mark")
            << "\xEF\xBB\xBF" + birthdayIn(QStringLiteral("妈妈生日"), "UTF-8") << "妈妈生日"
            << false;
        // As Chinese Windows programs write.
        QTest::newRow("GB18030") << birthdayIn(QStringLiteral("妈妈生日"), "GB18030") << "妈妈生日"
                                 << true;
        // The first character is outside the Basic Multilingual Plane, so GB18030 must encode it
        // as a four-byte sequence. This checks that the fallback handles more than two-byte codes.
        QTest::newRow("GB18030 beyond GBK")
            << birthdayIn(QStringLiteral("𠀀 € 生日"), "GB18030") << "𠀀 € 生日" << true;
        QTest::newRow("Latin-1") << birthdayIn(QStringLiteral("Café à Paris"), "Latin-1") << ""
                                 << false;
        // Keeps only the first two of the three UTF-8 bytes of the second character, which leaves
        // an incomplete sequence. The row expects a refusal, not a GB18030 reading.
        QTest::newRow("UTF-8 cut inside a character")
            << birthdayIn(QStringLiteral("生日"), "UTF-8").replace("\xe6\x97\xa5", "\xe6\x97") << ""
            << false;
        // UTF-16LE puts a zero byte beside every ASCII character, and the row expects the file to
        // be refused.
        QTest::newRow("UTF-16") << birthdayIn(QStringLiteral("生日"), "UTF-16LE") << "" << false;
    }

    void encodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        QFETCH(bool, gb18030);
        const auto read = CalendarImport::decode(bytes, shanghai, 0);
        if (title.isEmpty()) {
            QVERIFY(!read);
            return;
        }
        // The ternary calls `error()` only when decode failed, so a success never asks a
        // successful result for its error.
        QVERIFY2(read, read ? "" : qPrintable(read.error()));
        QCOMPARE(read->entries.size(), 1);
        QCOMPARE(read->entries.first().item.title, title);
        // The encoding finding and the notice line are both compared with the `gb18030` column, so
        // UTF-8 input must produce neither.
        QCOMPARE(read->findings.encoding == CalendarImport::Encoding::gb18030, gb18030);
        QCOMPARE(CalendarImport::changeLines(read->findings)
                     .contains(QStringLiteral("文件不是 UTF-8 编码，已按 GB18030 编码读取。")),
                 gb18030);
    }

    void nestingIsCounted_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("depth");
        QTest::newRow("a calendar with an alarm")
            << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nBEGIN:VALARM\r\nEND:VALARM\r\n"
                          "END:VEVENT\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
            << 3;
        // Component names are matched without regard to case, and a bare line feed ends a line
        // just as CRLF does.
        QTest::newRow("lower case, line feeds alone")
            << QByteArray(
                   "begin:vcalendar\nBegin:X-A\nbegin:x-b\nend:x-b\nend:x-a\nend:vcalendar\n")
            << 3;
        // libical unfolds a line before it reads the name.
        QTest::newRow("names folded")
            << QByteArray("BEGIN:VCALENDAR\r\nBEG\r\n IN:X-A\r\nBE\r\n\tGIN\r\n :X-B\r\n") << 3;
        // Parameters between BEGIN and the colon still make a BEGIN line.
        QTest::newRow("a parameter after the name")
            << QByteArray("BEGIN;X=1:VCALENDAR\r\nBEGIN:X-A\r\n") << 2;
        // Only VCALENDAR counts here. "BEGIN:X" is part of a DESCRIPTION value, X-BEGIN is another
        // property name, and the indented " BEGIN:Z" is a continuation that unfolds onto the
        // X-BEGIN line.
        QTest::newRow("text that only mentions it")
            << QByteArray("BEGIN:VCALENDAR\r\nDESCRIPTION:BEGIN:X\r\nX-BEGIN:Y\r\n BEGIN:Z\r\n")
            << 1;
        // Unmatched ENDs must not push the depth below zero, or the two later BEGINs would give
        // less than 2.
        QTest::newRow("more ends than begins")
            << QByteArray("END:A\r\nEND:B\r\nBEGIN:C\r\nBEGIN:D\r\n") << 2;
        // A last line with no line break is still counted.
        QTest::newRow("no final line break") << QByteArray("BEGIN:A\r\nBEGIN:B") << 2;
    }

    void nestingIsCounted() {
        QFETCH(QByteArray, text);
        QFETCH(int, depth);
        QCOMPARE(CalendarText::nestingDepth(text, 100), depth);
    }

    // Hostile files made here: each is refused with a message and the process goes on.
    void hostileFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // A substring of the refusal message. It is matched with `contains`, so any surrounding
        // text may vary.
        const QString tooDeep = QStringLiteral("嵌套超过 16 层");
        QTest::newRow("300 000 nested components (6 MB)")
            << "BEGIN:VCALENDAR\r\n" + nested("X-A", 300000) + "END:VCALENDAR\r\n"
            << tooDeep;
        QTest::newRow("1 000 000 nested calendars") << nested("VCALENDAR", 1000000) << tooDeep;
        // 17 nested levels, one past the limit the message names.
        QTest::newRow("one too deep") << nested("VCALENDAR", 17) << tooDeep;
        // Each chunk unfolds to BEGIN:X-A. The depth comes only from folded lines, with no literal
        // "BEGIN:" anywhere in the bytes.
        QTest::newRow("deep through folded lines")
            << QByteArray("BEG\r\n IN:X-A\r\n").repeated(100000) << tooDeep;
        // The property value alone is `maxParsedSize` bytes, so the whole file exceeds the limit
        // by the length of its framing lines.
        QTest::newRow("more than is parsed")
            << "BEGIN:VCALENDAR\r\nX-A:" + QByteArray(CalendarImport::maxParsedSize, 'a') +
                   "\r\nEND:VCALENDAR\r\n"
            << CalendarImport::tooMuchToRead();
    }

    void hostileFilesAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const auto read = CalendarImport::decode(bytes, shanghai, 0);
        QVERIFY(!read);
        QVERIFY2(read.error().contains(reason), qPrintable(read.error()));
    }

    // As deep as a file may go is read, nothing deeper is asked of libical.
    void deepestAllowedIsRead() {
        // VCALENDAR plus `maxNesting - 2` levels of X-A gives `maxNesting - 1` levels. `indexOf`
        // finds the first END, which sits right after the innermost BEGIN, so the VTODO inserted
        // there reaches exactly `maxNesting`.
        QByteArray text = "BEGIN:VCALENDAR\r\n" + nested("X-A", CalendarText::maxNesting - 2);
        text.insert(text.indexOf("END:X-A"), "BEGIN:VTODO\r\nSUMMARY:deep\r\nEND:VTODO\r\n");
        text += "BEGIN:VTODO\r\nSUMMARY:top\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        QCOMPARE(CalendarText::nestingDepth(text, 100), CalendarText::maxNesting);
        const auto read = CalendarImport::decode(text, shanghai, 0);
        QVERIFY(read);
        // Only what a calendar holds becomes an item.
        QCOMPARE(read->entries.size(), 1);
        // The VTODO nested under X-A is not taken as an entry; only the one directly inside the
        // calendar is.
        QCOMPARE(read->entries.first().item.title, QStringLiteral("top"));
    }

    // Many components side by side are no nesting: a long calendar is read whole.
    void manyComponentsSideBySide() {
        const QByteArray event = "BEGIN:VEVENT\r\nUID:%1\r\nSUMMARY:x\r\nDTSTART;VALUE=DATE:"
                                 "20240512\r\nEND:VEVENT\r\n";
        QByteArray text = "BEGIN:VCALENDAR\r\n";
        for (int i = 0; i < 20000; ++i)
            text += QByteArray(event).replace("%1", QByteArray::number(i));
        text += "END:VCALENDAR\r\n";
        const auto read = CalendarImport::decode(text, shanghai, 0);
        QVERIFY(read);
        QCOMPARE(read->entries.size(), 20000);
    }
};

// Only a QCoreApplication is created, so the test runs without a display.
QTEST_GUILESS_MAIN(CalendarTextTest)
#include "tst_calendar_text.moc"
