// Symbols when the icon font's TrueType file cannot be found: drawn from the family fontconfig
// knows, or, with no icon font at all, as plain marks in the UI face. The icon font is chosen
// once per process, so each case runs this program again in a child with its own environment.

#include "support/SymbolInk.h"
#include "ui/style/Symbols.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace kelmo::ui;

namespace {
const char* const scenario = "KELMO_TEST_SYMBOL_SCENARIO";

// Runs in the child: prints "source=<how> ink=<w>x<h>" for a 16 px circle symbol.
int reportChild(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool loaded = Symbols::load();
    const QRect ink = kelmo::test::symbolInk(QStringLiteral("circle"), 16, QSize(40, 30));
    std::printf("loaded=%d covers=%d glyph=%s ink=%dx%d\n", loaded ? 1 : 0,
                Symbols::covers(QStringLiteral("circle")) ? 1 : 0,
                Symbols::glyph(QStringLiteral("circle")).toUtf8().toHex().constData(), ink.width(),
                ink.height());
    return 0;
}
} // namespace

class TestSymbolsFallback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsWithoutTheFontFile_data() {
        QTest::addColumn<bool>("hideFromFontconfig");
        QTest::addColumn<QString>("expected");
        // U+E836 is the icon font's circle; ○ (U+25CB) the plain mark.
        QTest::addRow("family known to fontconfig") << false << "loaded=1 covers=1 glyph=eea0b6";
        QTest::addRow("no icon font at all") << true << "loaded=0 covers=0 glyph=e2978b";
    }

    void drawsWithoutTheFontFile() {
        QFETCH(bool, hideFromFontconfig);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(scenario), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.filePath(QStringLiteral("data")));
        if (hideFromFontconfig) {
            // Only the CJK faces, so the UI face still draws.
            QFile config(dir.filePath(QStringLiteral("fonts.conf")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
                         "<fontconfig><dir>/usr/share/fonts/opentype/noto</dir><cachedir>" +
                         dir.filePath(QStringLiteral("cache")).toUtf8() +
                         "</cachedir></fontconfig>");
            config.close();
            env.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        }
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QString report = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(report.startsWith(expected), qPrintable(report));
        // Some ink about the size of the symbol, whichever face drew it.
        const QStringList size = report.section(QStringLiteral("ink="), 1).split(u'x');
        QCOMPARE(size.size(), 2);
        QVERIFY2(size[0].toInt() >= 6 && size[1].toInt() >= 6, qPrintable(report));
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(scenario))
        return reportChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestSymbolsFallback test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_symbols_fallback.moc"
