/*
 * Chooses the app's colours by appearance on every call, so nothing keeps a light colour into a
 * dark session. Role colours come from `variant`, label colours are white in dark and black in
 * light and differ only in alpha, and orange and red are fixed per appearance. The helpers below
 * scale a colour's alpha, lay a translucent colour over an opaque ground, and measure the contrast
 * between two colours, which is how rules and text are checked against the page.
 */
#include "ui/style/Ink.h"

#include <algorithm>
#include <cmath>

namespace kelmo::ui::Ink {

namespace {
bool isDark() {
    return effectiveAppearance() == Appearance::dark;
}
} // namespace

// Every `Role` has a case; the empty colour after the switch is reached only for a value outside
// the enum.
QColor variant(Role role, bool dark) {
    switch (role) {
    case Role::accent:
        return dark ? QColor::fromRgbF(0.72f, 0.78f, 0.63f) : QColor::fromRgbF(0.34f, 0.40f, 0.27f);
    case Role::page:
        return dark ? QColor::fromRgbF(0.085f, 0.102f, 0.088f)
                    : QColor::fromRgbF(0.981f, 0.973f, 0.952f);
    case Role::sidebar:
        return dark ? QColor::fromRgbF(0.065f, 0.080f, 0.067f)
                    : QColor::fromRgbF(0.944f, 0.939f, 0.912f);
    }
    return {};
}

// The three label levels differ only in alpha: 0.85, 0.55 or 0.5, and 0.25 or 0.26, with the dark
// value first.
QColor primaryFor(Appearance appearance) {
    return appearance == Appearance::dark ? QColor::fromRgbF(1, 1, 1, 0.85f)
                                          : QColor::fromRgbF(0, 0, 0, 0.85f);
}
QColor secondaryFor(Appearance appearance) {
    return appearance == Appearance::dark ? QColor::fromRgbF(1, 1, 1, 0.55f)
                                          : QColor::fromRgbF(0, 0, 0, 0.5f);
}
QColor tertiaryFor(Appearance appearance) {
    return appearance == Appearance::dark ? QColor::fromRgbF(1, 1, 1, 0.25f)
                                          : QColor::fromRgbF(0, 0, 0, 0.26f);
}

// `isDark` is asked again at each call, so a caller that stores the result keeps the appearance of
// that moment.
QColor of(Role role) {
    return variant(role, isDark());
}

QColor accent() {
    return variant(Role::accent, isDark());
}
QColor page() {
    return variant(Role::page, isDark());
}
QColor sidebar() {
    return variant(Role::sidebar, isDark());
}
QColor primary() {
    return primaryFor(effectiveAppearance());
}
QColor secondary() {
    return secondaryFor(effectiveAppearance());
}
QColor tertiary() {
    return tertiaryFor(effectiveAppearance());
}
// Translucent: primary's 0.85 alpha times 0.1 is 0.085, so painting it opaquely needs `over`
// against the ground.
QColor rule() {
    return withOpacity(primary(), 0.1);
}
QColor orange() {
    return isDark() ? QColor(0xff, 0x9f, 0x0a) : QColor(0xff, 0x95, 0x00);
}
QColor red() {
    return isDark() ? QColor(0xff, 0x45, 0x3a) : QColor(0xff, 0x3b, 0x30);
}

QColor lunarText() {
    // The secondary ink reads at 3.9:1 on the light page, too faint at this size; these read at
    // 5.6:1 (light) and 7.2:1 (dark).
    return isDark() ? QColor::fromRgbF(1, 1, 1, 0.62f) : QColor::fromRgbF(0, 0, 0, 0.6f);
}
QColor solarTerm() {
    // An ochre, apart from the accent's green and from the orange of overdue countdowns.
    return isDark() ? QColor::fromRgbF(0.85f, 0.68f, 0.45f) : QColor::fromRgbF(0.55f, 0.36f, 0.12f);
}

// Each channel is linearised with the sRGB curve (a value at or below 0.04045 is divided by
// 12.92), weighted into relative luminance, and the lighter plus 0.05 is divided by the darker
// plus 0.05. Alpha is not read. White against black gives 1.05 / 0.05 = 21, and a colour against
// itself gives 1.
qreal contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](qreal v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// For example, primary at 0.85 with opacity 0.1 ends at 0.085.
QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Each channel is mixed by top's alpha, and the result is opaque because ground's alpha is never
// read. For example, black at 0.085 over a red channel of 0.981 gives 0.981 × 0.915 ≈ 0.898.
QColor over(QColor top, QColor ground) {
    const float alpha = top.alphaF();
    const auto mix = [alpha](float front, float back) {
        return front * alpha + back * (1 - alpha);
    };
    return QColor::fromRgbF(mix(top.redF(), ground.redF()), mix(top.greenF(), ground.greenF()),
                            mix(top.blueF(), ground.blueF()));
}

} // namespace kelmo::ui::Ink
