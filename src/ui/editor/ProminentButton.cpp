/*
 * Paints a push button as a filled accent rounded rectangle with page-coloured, centred text. The
 * fill is dimmed, darkened or lightened by state, and the size comes from the label.
 */
#include "ui/editor/ProminentButton.h"

#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QPainter>

namespace kelmo::ui {

namespace {
constexpr int horizontalPadding = 18;
constexpr int buttonHeight = 30;
} // namespace

ProminentButton::ProminentButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFont(Type::system(13, Type::Weight::medium));
    setCursor(Qt::PointingHandCursor);
}

// The width is the text plus 18 on each side, but at least 72. A 40-pixel label gives 76, and a
// 30-pixel label gives 72. The height is always 30.
QSize ProminentButton::sizeHint() const {
    return {std::max(72, fontMetrics().horizontalAdvance(text()) + 2 * horizontalPadding),
            buttonHeight};
}

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Ink::accent();
    // States are checked in order: disabled, then pressed, then hovered. In dark appearance the
    // accent is lightened; otherwise it is darkened.
    if (!isEnabled())
        fill = Ink::withOpacity(fill, 0.35);
    else if (isDown())
        fill = effectiveAppearance() == Appearance::dark ? fill.lighter(112) : fill.darker(125);
    else if (underMouse())
        fill = effectiveAppearance() == Appearance::dark ? fill.lighter(106) : fill.darker(110);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 7, 7);
    // The focus ring sits outside the fill, which is inset by 1. It uses a larger radius so it
    // follows the fill's curve.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Ink::withOpacity(Ink::accent(), 0.45), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    QColor ink = Ink::page();
    if (!isEnabled())
        ink = Ink::withOpacity(ink, 0.8);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace kelmo::ui
