/*
 * Paints a check box by hand: a rounded box filled with the accent and ticked when checked, or
 * outlined on a faint fill when not, then an optional symbol and the text. sizeHint and paintEvent
 * lay out the same row of box, gap, symbol column and text, so a width changed in one must be
 * changed in the other. hitButton makes the whole widget, text included, clickable.
 */
#include "ui/editor/FormCheckBox.h"

#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace kelmo::ui {

namespace {
constexpr int boxSize = 14;
constexpr int gap = 6;
} // namespace

FormCheckBox::FormCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FormCheckBox::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    updateGeometry();
    update();
}

int FormCheckBox::symbolWidth() const {
    // The symbol column is as wide as a text line is tall, plus 2 px; with no symbol it takes no
    // space.
    return m_symbol.isEmpty() ? 0 : fontMetrics().height() + 2;
}

QSize FormCheckBox::sizeHint() const {
    const int width = boxSize + gap + symbolWidth() + fontMetrics().horizontalAdvance(text()) + 2;
    return {width, std::max(boxSize + 4, fontMetrics().height() + 2)};
}

void FormCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = effectiveAppearance() == Appearance::dark;
    // Half-pixel offsets and a side one less than boxSize put the 1 px outline on pixel centres,
    // with the box centred vertically.
    const QRectF box(0.5, (height() - boxSize) / 2.0 + 0.5, boxSize - 1, boxSize - 1);

    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? Ink::accent() : Ink::withOpacity(Ink::accent(), 0.4));
        painter.drawRoundedRect(box, 3.5, 3.5);
        QPainterPath tick;
        tick.moveTo(box.left() + 3.2, box.center().y() + 0.2);
        tick.lineTo(box.left() + 5.8, box.bottom() - 3.4);
        tick.lineTo(box.right() - 3, box.top() + 3.4);
        // The tick is drawn in the page colour so it reads as cut out of the accent fill.
        painter.setPen(QPen(Ink::page(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(Ink::withOpacity(Ink::primary(), dark ? 0.45 : 0.3), 1));
        // On the dark page a 6% white fill keeps the box visible; on the light one it is plain
        // white.
        painter.setBrush(dark ? QColor::fromRgbF(1, 1, 1, 0.06) : QColor(Qt::white));
        painter.drawRoundedRect(box, 3.5, 3.5);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Ink::withOpacity(Ink::accent(), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring lies 2 px outside the box; sizeHint's height of at least boxSize + 4 leaves
        // that much above and below.
        painter.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 5, 5);
    }

    const QColor ink = isEnabled() ? palette().color(QPalette::WindowText) : Ink::tertiary();
    int x = boxSize + gap;
    if (!m_symbol.isEmpty()) {
        painter.setPen(ink);
        Symbols::draw(painter, QRect(x, 0, symbolWidth(), height()), m_symbol,
                      fontMetrics().height() - 2);
        x += symbolWidth();
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace kelmo::ui
