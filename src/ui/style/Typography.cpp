#include "ui/style/Typography.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

namespace kelmo::ui::Type {

namespace {
QFont::Weight qtWeight(Weight weight) {
    switch (weight) {
    case Weight::ultraLight:
        return QFont::ExtraLight;
    case Weight::light:
        return QFont::Light;
    case Weight::regular:
        return QFont::Normal;
    case Weight::medium:
        return QFont::Medium;
    case Weight::semibold:
        return QFont::DemiBold;
    case Weight::bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}

const QString simplifiedChinese = QStringLiteral("Noto Sans CJK SC");

bool isGenericSans(const QString& family) {
    return family.compare(QStringLiteral("Sans Serif"), Qt::CaseInsensitive) == 0 ||
           family.compare(QStringLiteral("sans-serif"), Qt::CaseInsensitive) == 0 ||
           family.compare(QStringLiteral("Sans"), Qt::CaseInsensitive) == 0;
}

QFont makeSystem(int pixels, Weight weight) {
    QFont font = QGuiApplication::font();
    const QStringList families = uiFamilies(font);
    font.setFamilies(families);
    font.setPixelSize(pixels);
    // The Simplified Chinese face has no semibold: the font matcher draws semibold with its
    // medium face, unemboldened. Asking for medium draws exactly that, and shares one font
    // engine and glyph cache per size with the medium texts instead of building a second one.
    if (weight == Weight::semibold && families.first() == simplifiedChinese)
        weight = Weight::medium;
    font.setWeight(qtWeight(weight));
    return font;
}

QFont makeDisplay(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif CJK"),
                      QStringLiteral("Source Han Serif SC"), QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    return font;
}

// Handing out the same QFont for the same role lets every widget share one font object and its
// resolved faces, instead of each building and matching its own copy. The system roles follow
// the application font (a default QFont starts from it too), so a change to it starts the cache
// afresh.
struct FontCache {
    QFont base;
    QHash<int, QFont> system;
    QHash<int, QFont> display;
};

FontCache& cache() {
    // Never destroyed: fonts must not outlive the application's font cache at exit.
    static FontCache& fonts = *new FontCache;
    const QFont base = QGuiApplication::font();
    if (!(fonts.base == base) || fonts.base.families() != base.families()) {
        fonts.base = base;
        fonts.system.clear();
        fonts.display.clear();
    }
    return fonts;
}
} // namespace

QStringList uiFamilies(const QFont& desktop) {
    QStringList families = desktop.families();
    if (families.isEmpty())
        families << desktop.family();
    // A desktop that names no face of its own leaves the generic sans-serif, which fontconfig
    // resolves for Simplified Chinese to the SC face itself; asking for that face directly
    // also spares a second face per size for the Latin text.
    if (isGenericSans(families.first()))
        return {simplifiedChinese};
    // Otherwise the CJK face comes right after the desktop's face, so Han characters never
    // fall back to a Japanese or Traditional Chinese face chosen from the user's LANG.
    families.removeAll(simplifiedChinese);
    families << simplifiedChinese;
    return families;
}

void applyToApplication() {
    QFont font = QGuiApplication::font();
    const QStringList families = uiFamilies(font);
    if (font.families() == families)
        return;
    font.setFamilies(families);
    QGuiApplication::setFont(font);
}

QFont system(int pixels, Weight weight) {
    QHash<int, QFont>& fonts = cache().system;
    const int key = pixels * 8 + static_cast<int>(weight);
    const auto found = fonts.constFind(key);
    if (found != fonts.constEnd())
        return *found;
    return *fonts.insert(key, makeSystem(pixels, weight));
}

QFont display(int pixels) {
    QHash<int, QFont>& fonts = cache().display;
    const auto found = fonts.constFind(pixels);
    if (found != fonts.constEnd())
        return *found;
    return *fonts.insert(pixels, makeDisplay(pixels));
}

} // namespace kelmo::ui::Type
