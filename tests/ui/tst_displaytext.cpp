/*
 * Checks DisplayText's three entry points on plain strings: shortened returns the shown text with
 * a cut flag, tamed returns the text to put in an edit field, and line(text, n) returns one line
 * of at most n clusters. Text in real scripts must come through every entry point unchanged, runs
 * of combining marks must be capped, and long text must keep only its first clusters. Every check
 * counts grapheme clusters, not UTF-16 units.
 */
#include "ui/style/DisplayText.h"

#include <QTest>

using namespace kelmo::ui;

namespace {

// Repeats one code point count times, U+0301 (a combining accent) by default; a code point beyond
// the basic plane adds a surrogate pair each time, so the string is 2 × count units long.
QString marks(int count, char32_t mark = 0x0301) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUcs4(&mark, 1);
    return text;
}

} // namespace

class DisplayTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clustersOfRealTextStayWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << QStringLiteral("给妈妈打电话，问问周末安排");
        QTest::newRow("Vietnamese") << QStringLiteral("Tiếng Việt có dấu: ở, ữ, ặ");
        QTest::newRow("decomposed accents") << QStringLiteral("cafe\u0301 e\u0301\u0302\u0323");
        QTest::newRow("Devanagari conjuncts") << QStringLiteral("स्त्र्य क्ष्म्य हिन्दी");
        QTest::newRow("Tibetan stack") << QStringLiteral("བསྒྲུབས་ སྐྱོང");
        QTest::newRow("emoji family") << QStringLiteral("👨‍👩‍👧‍👦");
        QTest::newRow("couple with skin tones")
            << QStringLiteral("👩🏻‍❤️‍💋‍👨🏼");
        QTest::newRow("subdivision flag") << QStringLiteral("🏴󠁧󠁢󠁥󠁮󠁧󠁿");
        QTest::newRow("line breaks") << QStringLiteral("第一行\r\n第二行\n");
    }
    void clustersOfRealTextStayWhole() {
        QFETCH(QString, text);
        const DisplayText::Shown shown = DisplayText::shortened(text);
        // Text that needs no change comes back equal from both shortened and tamed, and is not
        // flagged as cut.
        QCOMPARE(shown.text, text);
        QVERIFY(!shown.cut);
        QCOMPARE(DisplayText::tamed(text), text);
    }

    void stackedMarksAreCapped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a letter and a million accents")
            << QStringLiteral("a") + marks(1000000) << QStringLiteral("a") + marks(8);
        QTest::newRow("between plain letters")
            << QStringLiteral("x") + QStringLiteral("e") + marks(40) + QStringLiteral("y")
            << QStringLiteral("xe") + marks(8) + QStringLiteral("y");
        // With no letter before them, nine marks survive rather than eight.
        QTest::newRow("marks with nothing before them") << marks(30) << marks(9);
        // Marks outside the basic plane: whole surrogate pairs are kept or dropped.
        QTest::newRow("supplementary marks")
            << QStringLiteral("o") + marks(20, 0x1D167) << QStringLiteral("o") + marks(8, 0x1D167);
        // Twenty "thumb plus joiner" pairs come out as ten pairs followed by a final thumb without
        // its joiner.
        QTest::newRow("a long join of emoji")
            << QStringLiteral("👍‍").repeated(20)
            << QStringLiteral("👍‍").repeated(10) + QStringLiteral("👍");
    }
    void stackedMarksAreCapped() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(DisplayText::shortened(text).text, shown);
        QCOMPARE(DisplayText::tamed(text), shown);
        // Capping only removes units, so the shown text is never longer than its input.
        QVERIFY(shown.size() <= text.size());
    }

    void aTextKeepsItsFirstClusters() {
        const QString text = QStringLiteral("事").repeated(1500);
        const DisplayText::Shown shown = DisplayText::shortened(text);
        // Each of the 1500 characters is one cluster, so exactly maxClusters of them remain.
        QCOMPARE(shown.text, QStringLiteral("事").repeated(DisplayText::maxClusters));
        QVERIFY(shown.cut);
        // A line over the limit keeps n clusters and gets an ellipsis; a line within the limit
        // gets none.
        QCOMPARE(DisplayText::line(text, 3), QStringLiteral("事事事…"));
        QCOMPARE(DisplayText::line(QStringLiteral("事事"), 3), QStringLiteral("事事"));
        // Counted in clusters: CR LF and a letter with its accents are one each.
        QCOMPARE(DisplayText::line(QStringLiteral("\r\ne\u0301xy"), 2),
                 QStringLiteral("\r\ne\u0301…"));
        // Editing keeps every cluster.
        QCOMPARE(DisplayText::tamed(text), text);
    }
};

// A core application without a GUI is enough here, because these tests only handle strings.
QTEST_GUILESS_MAIN(DisplayTextTest)
#include "tst_displaytext.moc"
