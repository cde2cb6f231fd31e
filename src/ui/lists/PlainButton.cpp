/*
 * Implements a borderless button that paints only its label. Its colour comes from a function
 * called at each paint, so a colour that depends on the theme is read fresh every time; pressing
 * and disabling dim it. sizeHint and paintLabel share one rule: a symbol takes the place of the
 * text, a fixed box overrides both for sizing, and the padding surrounds either. Subclasses can
 * replace paintLabel and keep the dimming and the focus ring.
 */
#include "ui/lists/PlainButton.h"

#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelmo::ui {

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent), m_color(&Ink::primary) {
    // Clicks do not take the focus, as with the desktop's own borderless buttons; Tab does.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainButton::setColor(std::function<QColor()> color) {
    m_color = std::move(color);
    update();
}

QColor PlainButton::color() const {
    // An empty function, as after setColor({}), falls back to the primary ink.
    return m_color ? m_color() : Ink::primary();
}

void PlainButton::setSymbol(const QString& name, int pixels) {
    m_symbol = name;
    m_symbolPixels = pixels;
    // A symbol changes the size hint, so the layout is told before the repaint.
    updateGeometry();
    update();
}

void PlainButton::setPadding(const QMargins& padding) {
    m_padding = padding;
    updateGeometry();
}

void PlainButton::setBox(const QSize& box) {
    m_box = box;
    updateGeometry();
}

QSize PlainButton::sizeHint() const {
    QSize content = m_box;
    // An invalid box, as a default QSize of -1 by -1 is, means the size follows the content.
    if (!content.isValid()) {
        if (!m_symbol.isEmpty()) {
            content = QSize(m_symbolPixels, m_symbolPixels);
        } else {
            const QFontMetrics metrics(font());
            // Example: a text 40 px wide in a 17 px tall font with 4 px padding all round hints 48
            // by 25.
            content = QSize(metrics.horizontalAdvance(text()), metrics.height());
        }
    }
    return content.grownBy(m_padding);
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor ink = color();
    if (isDown())
        ink = Ink::withOpacity(ink, 0.55);
    if (!isEnabled())
        ink = Ink::withOpacity(ink, 0.4);
    paintLabel(painter, rect().marginsRemoved(m_padding), ink);
    if (showsFocusRing())
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), m_focusRadius);
}

void PlainButton::paintLabel(QPainter& painter, const QRect& area, const QColor& color) {
    painter.setPen(color);
    if (!m_symbol.isEmpty()) {
        Symbols::draw(painter, area, m_symbol, m_symbolPixels);
    } else {
        painter.setFont(font());
        painter.drawText(area, Qt::AlignCenter, text());
    }
}

bool PlainButton::showsFocusRing() const {
    return keyboardFocusShown(this);
}

bool keyboardFocusShown(const QWidget* widget) {
    // Only focus reached by the keyboard is drawn; a click or the window's activation draws
    // nothing, as with the desktop's own controls.
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void PlainButton::paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) const {
    // save and restore keep the caller's pen and brush for whatever it paints after the ring.
    painter.save();
    QPen pen(Ink::withOpacity(Ink::accent(), 0.8), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void PlainButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // animateClick shows the pressed state briefly before clicking, as Space does.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace kelmo::ui
