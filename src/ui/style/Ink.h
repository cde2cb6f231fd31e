#pragma once

#include "ui/style/Appearance.h"

#include <QColor>

namespace kelmo::ui::Ink {

// The shared colours. Each call picks the variant of the effective appearance, so read them
// at paint time (or again on a palette change), never cache them across appearances.
QColor accent();
QColor page();
QColor sidebar();
// The primary label colour at 10 %.
QColor rule();

// The standard label colours and system colours the views combine with Ink.
QColor primary();
QColor secondary();
QColor tertiary();
QColor orange();
QColor red();

// The month grid's 农历 line, drawn at 10 pixels: ordinary days, and the solar terms (told from
// the festivals, which take the accent). Both read at 4.5:1 or more on the page.
QColor lunarText();
QColor solarTerm();
// The contrast ratio of two opaque colours, 1 to 21, as the accessibility guidelines count it.
qreal contrast(const QColor& a, const QColor& b);

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);
// `top` laid over the opaque `ground`: the opaque colour it shows there.
QColor over(QColor top, QColor ground);

enum class Role { accent, page, sidebar };
QColor variant(Role role, bool dark);
// The variant of `role` for the effective appearance.
QColor of(Role role);
QColor primaryFor(Appearance appearance);
QColor secondaryFor(Appearance appearance);
QColor tertiaryFor(Appearance appearance);

} // namespace kelmo::ui::Ink
