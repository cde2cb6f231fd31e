#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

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
// Whether the loaded icon font has a glyph for the symbol.
bool covers(const QString& name);
// The height of a line of symbols at `pixels`, as text metrics give it.
int lineHeight(int pixels);
// Draws the symbol at `pixels`, centred in `box`, in the painter's pen colour.
void draw(QPainter& painter, const QRectF& box, const QString& name, int pixels);
// A pixmap-backed icon of the symbol in `color`, for buttons and menus.
QIcon icon(const QString& name, int pixels, const QColor& color);

} // namespace kelmo::ui::Symbols
