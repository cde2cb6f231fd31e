/*
 * Checks the style layer in both appearances. init puts the light appearance back before each
 * case. Cases then switch with setEffectiveAppearance and compare Ink's accessors with its
 * per-role variants, the application palette, a TintLabel's text colour and the calendar arrows
 * KelmoStyle draws. Other cases cover the Type fonts (pixel sizes, Simplified Chinese families,
 * how semibold is resolved, the application font), Symbols drawn from the icon font and centred in
 * their box, and the Chinese texts installed for toolkit widgets. Cases that change the
 * application font put the saved one back at their end.
 */
#include "support/SymbolInk.h"
#include "ui/style/Appearance.h"
#include "ui/style/Ink.h"
#include "ui/style/KelmoStyle.h"
#include "ui/style/Symbols.h"
#include "ui/style/TintLabel.h"
#include "ui/style/ToolkitTexts.h"
#include "ui/style/Typography.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace kelmo::ui;

class TestStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init before every test function and every data row, so a case that switched to
    // dark cannot leak that into the next one.
    void init() { setEffectiveAppearance(Appearance::light); }

    void inkVariantsFollowTheEffectiveAppearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::addRow("light") << false;
        QTest::addRow("dark") << true;
    }
    // For each row, the shortcut accessors must equal the variant for the current appearance, and
    // each role's two variants must differ, so switching appearance changes every role's colour.
    void inkVariantsFollowTheEffectiveAppearance() {
        QFETCH(bool, dark);
        const Appearance appearance = dark ? Appearance::dark : Appearance::light;
        setEffectiveAppearance(appearance);
        QCOMPARE(Ink::accent(), Ink::variant(Ink::Role::accent, dark));
        QCOMPARE(Ink::page(), Ink::variant(Ink::Role::page, dark));
        QCOMPARE(Ink::sidebar(), Ink::variant(Ink::Role::sidebar, dark));
        for (const Ink::Role role : {Ink::Role::accent, Ink::Role::page, Ink::Role::sidebar}) {
            QCOMPARE(Ink::of(role), Ink::variant(role, dark));
            QVERIFY(Ink::variant(role, dark) != Ink::variant(role, !dark));
        }
        QCOMPARE(Ink::primary(), Ink::primaryFor(appearance));
        QCOMPARE(Ink::secondary(), Ink::secondaryFor(appearance));
        QCOMPARE(Ink::tertiary(), Ink::tertiaryFor(appearance));
        // A light page with dark text, or the other way round, and the text stands out on it.
        QCOMPARE(Ink::page().lightnessF() < 0.5, dark);
        // The primary ink is composited over the page first, so a translucent label colour is
        // judged as it is actually seen.
        QVERIFY(qAbs(Ink::over(Ink::primary(), Ink::page()).lightnessF() -
                     Ink::page().lightnessF()) > 0.6);
        // The rule is the primary label colour at a tenth of its opacity.
        QCOMPARE(Ink::rule().rgb(), Ink::primary().rgb());
        // If primary is fully opaque, the rule's alpha must lie between 0.09 and 0.11.
        QVERIFY(qAbs(Ink::rule().alphaF() - Ink::primary().alphaF() * 0.1) < 0.01);
        // The application palette follows the appearance too, so stock Qt widgets pick up the page
        // and accent colours.
        QCOMPARE(QApplication::palette().color(QPalette::Window), Ink::page());
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), Ink::accent());
    }

    // The month grid's 10-pixel 农历 line reads at 4.5:1 or more wherever it is drawn on the
    // page or today's faint fill, in both appearances; solar terms and festivals apart.
    void lunarLineContrast_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("todaysFill");
        QTest::newRow("light") << false << false;
        QTest::newRow("light, today") << false << true;
        QTest::newRow("dark") << true << false;
        QTest::newRow("dark, today") << true << true;
    }
    void lunarLineContrast() {
        QFETCH(bool, dark);
        QFETCH(bool, todaysFill);
        setEffectiveAppearance(dark ? Appearance::dark : Appearance::light);
        // Today's fill is the accent at 8% opacity composited on the page. Each ink is then
        // composited over that ground before the ratio is taken, as it would appear on screen.
        const QColor ground = todaysFill
                                  ? Ink::over(Ink::withOpacity(Ink::accent(), 0.08), Ink::page())
                                  : Ink::page();
        for (const QColor& ink : {Ink::lunarText(), Ink::solarTerm(), Ink::accent()}) {
            const qreal ratio = Ink::contrast(Ink::over(ink, ground), ground);
            QVERIFY2(ratio >= 4.5,
                     qPrintable(QStringLiteral("%1 at %2:1").arg(ink.name()).arg(ratio)));
        }
        // The solar-term colour must pass the contrast check yet stay distinct from the accent.
        QVERIFY(Ink::solarTerm() != Ink::accent());
        // The guidelines' own figures: black on white is 21:1, a colour on itself 1:1.
        QCOMPARE(Ink::contrast(Qt::black, Qt::white), 21.0);
        QCOMPARE(Ink::contrast(Ink::page(), Ink::page()), 1.0);
    }

    void tintLabelRecoloursWhenTheAppearanceSwitches() {
        // The label is given the accessor itself, not a colour, so it can read the current accent
        // again after a switch. processEvents lets any queued notice reach the label before its
        // palette is read.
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
        // Only the requested family list is checked here. The display case below uses QFontInfo,
        // so the serif face must really resolve on the test machine.
        QVERIFY(text.families().contains(QStringLiteral("Noto Sans CJK SC")));
        const QFont display = Type::display(32);
        QCOMPARE(display.pixelSize(), 32);
        QCOMPARE(QFontInfo(display).family(), QStringLiteral("Noto Serif CJK SC"));
    }

    void uiFamiliesPutHanInSimplifiedChineseForms_data() {
        QTest::addColumn<QStringList>("desktop");
        QTest::addColumn<QStringList>("expected");
        const QString sc = QStringLiteral("Noto Sans CJK SC");
        // Generic names are replaced by the SC face alone. A named desktop face is kept with the
        // SC face after it, and an SC face already in the list is moved to the end rather than
        // added twice.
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
        // The desktop font is changed for the whole application, so it is saved here and restored
        // at the end to keep later cases unaffected.
        const QFont before = QGuiApplication::font();
        QFont desktop = before;
        desktop.setFamilies({desktopFamily});
        QGuiApplication::setFont(desktop);
        const QFont semibold = Type::system(14, Type::Weight::semibold);
        QCOMPARE(int(semibold.weight()), weight);
        // In the SC row, Medium must resolve to the same style the matcher gives a DemiBold
        // request, so asking for Medium draws the same glyphs.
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
        // applyToApplication replaces the family list only; the size the desktop chose is kept.
        QCOMPARE(after.pointSizeF(), before.pointSizeF());
        QCOMPARE(Type::system(14).families(), after.families());
        QGuiApplication::setFont(before);
    }

    void symbolsDrawFromTheIconFont() {
        // Each name must map to exactly one character and be covered by the loaded font, so no
        // symbol falls back to another face.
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
            // symbolInk gives the inked rectangle of a symbol drawn in a 40 by 30 box. Its centre
            // must sit within 1 px of (20, 15).
            const QRect ink =
                kelmo::test::symbolInk(QStringLiteral("circle"), pixels, QSize(40, 30));
            QVERIFY(!ink.isEmpty());
            QVERIFY2(std::abs(ink.center().x() - 20) <= 1 && std::abs(ink.center().y() - 15) <= 1,
                     qPrintable(QStringLiteral("%1 px: %2,%3")
                                    .arg(pixels)
                                    .arg(ink.center().x())
                                    .arg(ink.center().y())));
            // In integer arithmetic the expected width is 16 * 5 / 6 = 13 for 16 px, allowing 11
            // to 15, and 20 for 24 px, allowing 18 to 22.
            QVERIFY(std::abs(ink.width() - pixels * 5 / 6) <= 2);
        }
    }

    // Whatever the language the user runs in (the tests run in C.UTF-8).
    void toolkitTextsAreChinese() {
        // Installing the texts must succeed even under C.UTF-8. The line edit's standard context
        // menu then shows them.
        QVERIFY(installToolkitTexts());
        QLineEdit field(QStringLiteral("栖页"));
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList entries;
        // Separators are skipped, and the text after a tab, the shortcut shown beside an entry, is
        // cut off so only the label is compared.
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->text().section(QLatin1Char('\t'), 0, 0);
        }
        QCOMPARE(entries, (QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)",
                                       "删除", "全选"}));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    // The date field's calendar draws its arrows from the icon font in the page colour, on the
    // bar in the accent colour; Fusion's are green pictures.
    void calendarArrowsAreSymbolsInThePageColour_data() {
        QTest::addColumn<bool>("dark");
        QTest::addRow("light") << false;
        QTest::addRow("dark") << true;
    }
    void calendarArrowsAreSymbolsInThePageColour() {
        QFETCH(bool, dark);
        QVERIFY(Symbols::load());
        setEffectiveAppearance(dark ? Appearance::dark : Appearance::light);
        KelmoStyle style;
        for (const auto arrow : {QStyle::SP_ArrowLeft, QStyle::SP_ArrowRight}) {
            // Converting to ARGB32 gives non-premultiplied pixels, so the colour channels of
            // semi-opaque pixels can be compared directly.
            const QImage image = style.standardIcon(arrow).pixmap(16, 16).toImage().convertToFormat(
                QImage::Format_ARGB32);
            int inked = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Pixels below alpha 160 are anti-aliased edges whose channels blend with
                    // transparency. Only solid pixels must be within 3 of the page colour on each
                    // channel.
                    if (pixel.alpha() < 160)
                        continue;
                    ++inked;
                    const QColor page = Ink::page();
                    QVERIFY2(std::abs(pixel.red() - page.red()) <= 3 &&
                                 std::abs(pixel.green() - page.green()) <= 3 &&
                                 std::abs(pixel.blue() - page.blue()) <= 3,
                             qPrintable(pixel.name()));
                }
            }
            // More than four solid pixels are required, so a blank or nearly blank icon fails
            // instead of passing by default.
            QVERIFY(inked > 4);
        }
    }
};

QTEST_MAIN(TestStyle)
#include "tst_style.moc"
