/*
 * Draws a borderless button whose only content is one symbol, centred in a square 8 px larger than
 * the symbol's pixel size. It repaints on entering and leaving so the hover fill follows the
 * pointer; the faint rounded fill shows when hovered, pressed or focused, stronger when pressed,
 * with an accent outline only when focused.
 */
#include "ui/editor/GlyphButton.h"

#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

#include <QPainter>

namespace kelmo::ui {

GlyphButton::GlyphButton(const QString& symbol, int pixels, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_pixels(pixels) {
    // Tab focus only, so clicking it does not take focus from the field being edited.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GlyphButton::sizeHint() const {
    return {m_pixels + 8, m_pixels + 8};
}

void GlyphButton::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void GlyphButton::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (isDown() || underMouse() || hasFocus()) {
        painter.setPen(hasFocus() ? QPen(Ink::withOpacity(Ink::accent(), 0.6), 1.5)
                                  : QPen(Qt::NoPen));
        painter.setBrush(Ink::withOpacity(Ink::primary(), isDown() ? 0.1 : 0.05));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.setPen(isEnabled() ? Ink::secondary() : Ink::tertiary());
    Symbols::draw(painter, rect(), m_symbol, m_pixels);
}

} // namespace kelmo::ui
