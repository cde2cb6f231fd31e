/*
 * A fixed-size label that paints one symbol at `m_pixels` in a colour read at each paint. Its size
 * hint is the box when one is set, otherwise a square of the symbol's pixel size.
 */
#include "ui/style/SymbolMark.h"

#include "ui/style/Symbols.h"

#include <QPainter>

namespace kelmo::ui {

SymbolMark::SymbolMark(const QString& symbol, int pixels, std::function<QColor()> color,
                       QWidget* parent)
    : QLabel(parent), m_symbol(symbol), m_pixels(pixels), m_color(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolMark::setSymbol(const QString& symbol) {
    // An unchanged symbol skips the repaint.
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolMark::setBox(const QSize& box) {
    // `updateGeometry` makes layouts ask for the size hint again; an invalid box falls back to the
    // pixel square.
    m_box = box;
    updateGeometry();
}

QSize SymbolMark::sizeHint() const {
    return m_box.isValid() ? m_box : QSize(m_pixels, m_pixels);
}

void SymbolMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The colour function runs on every paint, so the colour follows appearance changes.
    painter.setPen(m_color());
    Symbols::draw(painter, rect(), m_symbol, m_pixels);
}

} // namespace kelmo::ui
