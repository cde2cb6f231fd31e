#include "support/ViewsFixture.h"
#include "ui/lists/TextBlock.h"
#include "ui/style/DisplayText.h"
#include "ui/style/Typography.h"

#include <QTest>

using namespace kelmo::test;
using namespace kelmo::ui;

class TextBlockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ViewsFixture::prepareApplication(); }

    // Two lines at most, as a row shows a note.
    void twoLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QString e(QChar(0x2026));
        QTest::newRow("one line") << QStringLiteral("记得带伞") << QStringList{"记得带伞"};
        QTest::newRow("two lines")
            << QStringLiteral("第一行\n第二行") << QStringList{"第一行", "第二行"};
        QTest::newRow("third line is cut, not joined")
            << QStringLiteral("第一行\n第二行\n第三行\n第四行")
            << QStringList{"第一行", "第二行" + e};
        QTest::newRow("CR LF line ends")
            << QStringLiteral("one\r\ntwo\r\nthree") << QStringList{"one", "two" + e};
        QTest::newRow("an empty second line before more")
            << QStringLiteral("一\n\n三") << QStringList{"一", e};
        QTest::newRow("a closing line break adds nothing")
            << QStringLiteral("一\n二\n") << QStringList{"一", "二"};
    }
    void twoLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        const TextBlock block(text, Type::system(12), 300, 2);
        QCOMPARE(block.lines(), lines);
        QCOMPARE(block.elided(), lines.last().endsWith(QChar(0x2026)));
        const qreal line = QFontMetricsF(Type::system(12)).height();
        QVERIFY2(qAbs(block.size().height() - lines.size() * line) <= 1.5,
                 qPrintable(QString::number(block.size().height())));
    }

    void aLongParagraphEndsInAnEllipsis() {
        // Wraps, and the second line is cut where it stops fitting; the text after the break
        // never reaches it.
        const QString text = QStringLiteral("很长的备注").repeated(30) + QStringLiteral("\n下一段");
        const TextBlock block(text, Type::system(12), 200, 2);
        const QStringList lines = block.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].endsWith(QChar(0x2026)));
        QVERIFY(!lines[1].contains(QStringLiteral("下一段")));
        QVERIFY(QFontMetricsF(Type::system(12)).horizontalAdvance(lines[1]) <= 200);
    }

    void hostileTextIsShownTamed() {
        // A letter with a million accents, then text: the accents shown are capped, the rest of
        // the text is there.
        const QString title =
            QStringLiteral("a") + QString(1000000, QChar(0x0301)) + QStringLiteral("b");
        const TextBlock block(title, Type::system(16), 400);
        QCOMPARE(block.lines(), QStringList{QStringLiteral("a") + QString(8, QChar(0x0301)) + "b"});

        // A valid title may carry any number of blanks after its text; a bounded part is shown.
        const TextBlock padded(QStringLiteral("x") + QString(100000, u'\n'), Type::system(16), 400);
        QVERIFY(padded.lineCount() <= DisplayText::maxClusters + 1);
        QVERIFY(padded.lines().last().endsWith(QChar(0x2026)));
    }
};

QTEST_MAIN(TextBlockTest)
#include "tst_textblock.moc"
