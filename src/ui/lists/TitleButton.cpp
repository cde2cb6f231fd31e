/*
 * Lays out an item's title as a wrapped TextBlock and draws that block in place of the button's
 * plain label, with a star mark beside it for an important item. setTitle must run before
 * painting: it stores the block and the size that sizeHint returns, places the star, then asks for
 * a new layout and a repaint. paintLabel only draws the stored block.
 */
#include "ui/lists/TitleButton.h"

#include "ui/lists/ItemRowMetrics.h"
#include "ui/style/DisplayText.h"
#include "ui/style/Ink.h"
#include "ui/style/SymbolMark.h"

#include <QPainter>
#include <cmath>

namespace kelmo::ui {

TitleButton::TitleButton(QWidget* parent) : PlainButton(parent) {
    setFocusRadius(4);
    m_star = new SymbolMark(
        QStringLiteral("star.fill"), RowMetrics::starPixels,
        [] { return Ink::withOpacity(Ink::orange(), 0.8); }, this);
    m_star->setAccessibleName(QStringLiteral("重要"));
    m_star->hide();
}

QSize TitleButton::setTitle(const QString& title, const QFont& font, bool important, int width) {
    const int starRoom = RowMetrics::starRoom(important);
    setFont(font);
    // The button's text and accessible name take DisplayText's single-line form, while the block
    // below is laid out from the full title and may wrap.
    const QString name = DisplayText::line(title);
    setText(name);
    setAccessibleName(name);
    // The star's room comes off the width first, at least 1 pixel left; if starRoom were 20, a
    // width of 200 would leave 180.
    m_block = TextBlock(title, font, std::max(1, width - starRoom));
    const QSizeF text = m_block.size();
    m_size = QSize(int(std::ceil(text.width())) + starRoom, int(std::ceil(text.height())));
    m_star->setVisible(important);
    if (important) {
        // The star sits on the title's first baseline, right after the widest line.
        const int baseline = int(std::lround(m_block.firstBaseline()));
        // The x is the rounded-up block width plus the spacing; the star's bottom edge sits on the
        // rounded baseline.
        m_star->setGeometry(int(std::ceil(text.width())) + RowMetrics::starSpacing,
                            baseline - RowMetrics::starPixels, RowMetrics::starPixels,
                            RowMetrics::starPixels);
    }
    updateGeometry();
    update();
    return m_size;
}

void TitleButton::paintLabel(QPainter& painter, const QRect& area, const QColor& color) {
    painter.setPen(color);
    painter.setFont(font());
    m_block.draw(painter, area.topLeft());
}

} // namespace kelmo::ui
