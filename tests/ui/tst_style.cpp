#include "support/SymbolInk.h"
#include "ui/style/Appearance.h"
#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"
#include "ui/style/TintLabel.h"
#include "ui/style/Typography.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

using namespace kelmo::ui;

class TestStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { setEffectiveAppearance(Appearance::light); }

    void inkVariantsFollowTheEffectiveAppearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("sidebar");
        QTest::addRow("light") << false << QColor::fromRgbF(0.34f, 0.40f, 0.27f)
                               << QColor::fromRgbF(0.981f, 0.973f, 0.952f)
                               << QColor::fromRgbF(0.944f, 0.939f, 0.912f);
        QTest::addRow("dark") << true << QColor::fromRgbF(0.72f, 0.78f, 0.63f)
                              << QColor::fromRgbF(0.085f, 0.102f, 0.088f)
                              << QColor::fromRgbF(0.065f, 0.080f, 0.067f);
    }
    void inkVariantsFollowTheEffectiveAppearance() {
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        QFETCH(QColor, page);
        QFETCH(QColor, sidebar);
        setEffectiveAppearance(dark ? Appearance::dark : Appearance::light);
        QCOMPARE(Ink::accent(), accent);
        QCOMPARE(Ink::page(), page);
        QCOMPARE(Ink::sidebar(), sidebar);
        // The rule is the primary label colour at a tenth of its opacity.
        QCOMPARE(Ink::rule().rgb(), Ink::primary().rgb());
        QVERIFY(qAbs(Ink::rule().alphaF() - Ink::primary().alphaF() * 0.1) < 0.01);
        QCOMPARE(QApplication::palette().color(QPalette::Window), page);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), accent);
    }

    void tintLabelRecoloursWhenTheAppearanceSwitches() {
        TintLabel label(&Ink::accent);
        label.setText(QStringLiteral("栖页"));
        label.show();
        QCOMPARE(label.palette().color(QPalette::WindowText), Ink::accent());
        setEffectiveAppearance(Appearance::dark);
        QCoreApplication::processEvents();
        QCOMPARE(label.palette().color(QPalette::WindowText),
                 Ink::variant(Ink::Role::accent, true));
        setEffectiveAppearance(Appearance::light);
        QCoreApplication::processEvents();
        QCOMPARE(label.palette().color(QPalette::WindowText),
                 Ink::variant(Ink::Role::accent, false));
    }

    void fontsAreSizedInPixelsWithSimplifiedChineseFaces() {
        const QFont text = Type::system(14, Type::Weight::bold);
        QCOMPARE(text.pixelSize(), 14);
        QCOMPARE(text.weight(), QFont::Bold);
        QVERIFY(text.families().contains(QStringLiteral("Noto Sans CJK SC")));
        const QFont display = Type::display(32);
        QCOMPARE(display.pixelSize(), 32);
        QCOMPARE(QFontInfo(display).family(), QStringLiteral("Noto Serif CJK SC"));
    }

    void uiFamiliesPutHanInSimplifiedChineseForms_data() {
        QTest::addColumn<QStringList>("desktop");
        QTest::addColumn<QStringList>("expected");
        const QString sc = QStringLiteral("Noto Sans CJK SC");
        QTest::addRow("generic sans-serif") << QStringList{"Sans Serif"} << QStringList{sc};
        QTest::addRow("generic, lower case") << QStringList{"sans-serif"} << QStringList{sc};
        QTest::addRow("desktop face") << QStringList{"Cantarell"} << QStringList{"Cantarell", sc};
        QTest::addRow("already the SC face") << QStringList{sc} << QStringList{sc};
        QTest::addRow("SC face moved last") << QStringList{"Noto Sans", sc, "DejaVu Sans"}
                                            << QStringList{"Noto Sans", "DejaVu Sans", sc};
    }

    void uiFamiliesPutHanInSimplifiedChineseForms() {
        QFETCH(QStringList, desktop);
        QFETCH(QStringList, expected);
        QFont font;
        font.setFamilies(desktop);
        QCOMPARE(Type::uiFamilies(font), expected);
    }

    void semiboldIsDrawnAsTheFaceDrawsIt_data() {
        QTest::addColumn<QString>("desktopFamily");
        QTest::addColumn<int>("weight");
        // The SC face has no semibold and draws it with its medium face.
        QTest::addRow("SC face") << "Sans Serif" << int(QFont::Medium);
        QTest::addRow("a desktop face") << "DejaVu Sans" << int(QFont::DemiBold);
    }
    void semiboldIsDrawnAsTheFaceDrawsIt() {
        QFETCH(QString, desktopFamily);
        QFETCH(int, weight);
        const QFont before = QGuiApplication::font();
        QFont desktop = before;
        desktop.setFamilies({desktopFamily});
        QGuiApplication::setFont(desktop);
        const QFont semibold = Type::system(14, Type::Weight::semibold);
        QCOMPARE(int(semibold.weight()), weight);
        if (weight == QFont::Medium) {
            // The same face the matcher would pick for a semibold request.
            QFont asked = semibold;
            asked.setWeight(QFont::DemiBold);
            QCOMPARE(QFontInfo(semibold).styleName(), QFontInfo(asked).styleName());
        }
        QGuiApplication::setFont(before);
    }

    void applicationFontUsesTheUiFamilies() {
        const QFont before = QGuiApplication::font();
        Type::applyToApplication();
        const QFont after = QGuiApplication::font();
        QCOMPARE(after.families(), Type::uiFamilies(before));
        QCOMPARE(after.pointSizeF(), before.pointSizeF());
        QCOMPARE(Type::system(14).families(), after.families());
        QGuiApplication::setFont(before);
    }

    void symbolsDrawFromTheIconFont() {
        QVERIFY(Symbols::load());
        QVERIFY(Symbols::available());
        for (const char* name :
             {"sun.max", "calendar", "checklist", "gift", "checkmark.circle",
              "checkmark.circle.fill", "slider.horizontal.3", "magnifyingglass", "plus"}) {
            const QString glyph = Symbols::glyph(QString::fromLatin1(name));
            QCOMPARE(glyph.size(), 1);
            QVERIFY2(Symbols::covers(QString::fromLatin1(name)), name);
        }
        // Drawn centred in its box, like centred text.
        for (const int pixels : {16, 24}) {
            const QRect ink =
                kelmo::test::symbolInk(QStringLiteral("circle"), pixels, QSize(40, 30));
            QVERIFY(!ink.isEmpty());
            QVERIFY2(std::abs(ink.center().x() - 20) <= 1 && std::abs(ink.center().y() - 15) <= 1,
                     qPrintable(QStringLiteral("%1 px: %2,%3")
                                    .arg(pixels)
                                    .arg(ink.center().x())
                                    .arg(ink.center().y())));
            QVERIFY(std::abs(ink.width() - pixels * 5 / 6) <= 2);
        }
    }
};

QTEST_MAIN(TestStyle)
#include "tst_style.moc"
