#include "ui/style/Typography.h"

#include <QFontDatabase>
#include <QGuiApplication>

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
} // namespace

QFont system(int pixels, Weight weight) {
    QFont font = QGuiApplication::font();
    // The CJK face comes right after the desktop's face, so Han characters never fall back to
    // a Japanese or Traditional Chinese face chosen from the user's LANG.
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    families.removeAll(QStringLiteral("Noto Sans CJK SC"));
    families << QStringLiteral("Noto Sans CJK SC");
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setWeight(qtWeight(weight));
    return font;
}

QFont display(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Serif CJK"),
                      QStringLiteral("Source Han Serif SC"), QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace kelmo::ui::Type
