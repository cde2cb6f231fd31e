/*
 * Paints a button as a symbol followed by text, centred as a group inside the padded rect, on an
 * optional rounded fill. Colours come from the Look's functions, called on each paint. sizeHint
 * and paintEvent use the same measurements: symbol size, spacing and text advance. So the
 * preferred size fits the content exactly. The widget is fixed-size, and minimumSizeHint returns
 * sizeHint.
 */
#include "ui/main/SymbolButton.h"

#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kelmo::ui {

SymbolButton::SymbolButton(const QString& symbol, const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(std::move(look)) {
    setText(text);
    // The widget font is set too, though measuring and drawing both use m_look.font.
    setFont(m_look.font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A symbol beside text is drawn a little larger than the text's pixel size, as symbol images
// scale with their label.
int SymbolButton::symbolPixels() const {
    // Example: a 13 px font gives qRound(15.6) = 16 px symbols.
    return qRound(m_look.font.pixelSize() * 1.2);
}

QSize SymbolButton::sizeHint() const {
    const QFontMetrics metrics(m_look.font);
    // For the sidebar's settings link: 16 + 6 + text advance wide, and the taller of the line and
    // 16 high. The padding then adds 4 px to the width and 4 px to the height.
    const int width = symbolPixels() + m_look.spacing + metrics.horizontalAdvance(text());
    const int height = std::max(metrics.height(), symbolPixels());
    return QSize(width, height).grownBy(m_look.padding);
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // This opacity applies to the fill, symbol and text alike. Disabled wins over pressed.
    if (!isEnabled())
        painter.setOpacity(0.45);
    else if (isDown())
        painter.setOpacity(0.7);

    // An empty std::function means no fill; nothing is drawn behind the content.
    if (m_look.fill) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
        painter.fillPath(path, m_look.fill());
    }

    // With no foreground function, the primary ink is used.
    const QColor ink = m_look.foreground ? m_look.foreground() : Ink::primary();
    const QRect content = rect().marginsRemoved(m_look.padding);
    const int symbolSize = symbolPixels();
    const int textWidth = QFontMetrics(m_look.font).horizontalAdvance(text());
    const int total = symbolSize + m_look.spacing + textWidth;
    // Centres the symbol-plus-text group. Example: content 100 px, total 80 px gives left =
    // content.left() + 10. When the group is wider than the content, it is pinned to the left edge
    // instead.
    const int left = content.left() + std::max(0, (content.width() - total) / 2);

    painter.setPen(ink);
    Symbols::draw(painter, QRect(left, content.top(), symbolSize, content.height()), m_symbol,
                  symbolSize);
    painter.setFont(m_look.font);
    painter.drawText(
        QRect(left + symbolSize + m_look.spacing, content.top(), textWidth + 1, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());

    // A focus ring only after keyboard navigation, not for the focus a window hands out.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Full opacity, so the ring is drawn at full strength even while the button is pressed.
        painter.setOpacity(1);
        painter.setBrush(Qt::NoBrush);
        if (m_look.fill) {
            // An accent ring vanishes on the accent fill: a ring in the text's colour inside it.
            painter.setPen(QPen(ink, 1.5));
            // The ring sits 2.75 px inside the fill, with a radius 2 px smaller, so it follows the
            // fill's curve.
            const qreal inset = 2.75;
            painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                    m_look.cornerRadius - 2, m_look.cornerRadius - 2);
        } else {
            // Without a fill, an accent ring 2 px wide with 4 px corners marks the focus.
            painter.setPen(QPen(Ink::withOpacity(Ink::accent(), 0.8), 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
    }
}

} // namespace kelmo::ui
