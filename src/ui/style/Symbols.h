#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

namespace kelmo::ui::Symbols {

// Loads the icon font; call once after the application object exists. Returns false when the
// font is missing, in which case symbols draw as plain fallback marks.
bool load();
bool available();

// The glyph text for a symbol name of the design ("sun.max", "calendar", "checklist", "gift",
// "checkmark.circle", "checkmark.circle.fill", "slider.horizontal.3", "magnifyingglass",
// "plus", "chevron.left", "chevron.right", "xmark", "star", "star.fill", "ellipsis",
// "sparkles", "circle"), or a fallback character when the icon font is missing.
QString glyph(const QString& name);
// The icon font at `pixels`, or the UI face when the icon font is missing.
QFont font(int pixels);
// A pixmap-backed icon of the symbol in `color`, for buttons and menus.
QIcon icon(const QString& name, int pixels, const QColor& color);

} // namespace kelmo::ui::Symbols
