/*
 * Lays out and draws a label's text itself, caching two layouts. One is made at unbounded width
 * for the size hints. The other is made at the last width asked for, using the short text when one
 * is set. block() returns the first for any width at least the natural one, and rebuilds the
 * second only when its text, font or width changes. Setters that change the line rules clear both
 * caches.
 */
#include "ui/lists/InkLabel.h"

#include "ui/style/Ink.h"

#include <QPainter>
#include <cmath>

namespace kelmo::ui {

namespace {
// A width no text reaches, so the natural layout breaks only at the text's own line breaks.
constexpr int unbounded = 1 << 20;
}

InkLabel::InkLabel(QWidget* parent) : QLabel(parent), m_color(&Ink::primary) {
    // Plain text, so QLabel never reads the text as markup.
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

InkLabel::InkLabel(const QFont& font, std::function<QColor()> color, QWidget* parent)
    : InkLabel(parent) {
    setFont(font);
    setColor(std::move(color));
}

void InkLabel::setColor(std::function<QColor()> color) {
    m_color = std::move(color);
    update();
}

void InkLabel::setMaxLines(int lines) {
    m_maxLines = lines;
    // Neither cache's key includes the line limit, so both are cleared to force new layouts.
    m_blockWidth = -1;
    m_naturalText = QString();
    updateGeometry();
    update();
}

void InkLabel::setSingleLine(bool singleLine) {
    m_singleLine = singleLine;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(!singleLine);
    setSizePolicy(policy);
    m_blockWidth = -1;
    m_naturalText = QString();
    updateGeometry();
    update();
}

void InkLabel::setShortText(const QString& text) {
    if (text == m_shortText)
        return;
    m_shortText = text;
    // Only the width-bound layout uses the short text; the natural one is kept.
    m_blockWidth = -1;
    update();
}

const TextBlock& InkLabel::block(int width) const {
    // At its natural width or wider, a text breaks only where it has line breaks: that layout
    // is the one already made for the size hint.
    naturalSize();
    // A natural width of 120.3 rounds up to 121, so any width of 121 or more reuses the natural
    // layout of the whole text, not the short one.
    if (width >= std::ceil(m_natural.width()))
        return m_naturalBlock;
    const QString& shown = m_shortText.isEmpty() ? text() : m_shortText;
    if (width != m_blockWidth || m_blockText != shown || m_blockFont != font()) {
        m_block = TextBlock(shown, font(), width, m_singleLine ? 1 : m_maxLines);
        m_blockText = shown;
        m_blockFont = font();
        m_blockWidth = width;
    }
    return m_block;
}

QString InkLabel::shownText() const {
    // At least 1, so an unlaid-out label still gets a layout.
    return block(std::max(contentsRect().width(), 1)).lines().join(QLatin1Char('\n'));
}

int InkLabel::shownWidth(int room) const {
    if (room <= 0)
        return 0;
    // The widest line, rounded up and never more than the room given.
    return std::min(room, int(std::ceil(block(room).size().width())));
}

QSizeF InkLabel::naturalSize() const {
    if (m_naturalText != text() || m_naturalFont != font()) {
        m_naturalBlock = TextBlock(text(), font(), unbounded, m_singleLine ? 1 : m_maxLines);
        m_natural = m_naturalBlock.size();
        m_naturalText = text();
        m_naturalFont = font();
    }
    return m_natural;
}

QSize InkLabel::sizeHint() const {
    const QSizeF natural = naturalSize();
    // One pixel is added because the natural width is truncated here, while the layout compares
    // against its rounded-up value.
    return QSize(int(natural.width()) + 1, int(natural.height()));
}

QSize InkLabel::minimumSizeHint() const {
    if (m_singleLine)
        return sizeHint();
    // A wrapping label may shrink to any width but asks for at least its natural height.
    return QSize(0, int(naturalSize().height()));
}

int InkLabel::heightForWidth(int width) const {
    return int(block(std::max(width, 1)).size().height());
}

void InkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color ? m_color() : Ink::primary());
    painter.setFont(font());
    const QRect area = contentsRect();
    const TextBlock& text = block(area.width());
    qreal top = area.top();
    // Vertical alignment is applied here from the layout's height; draw() is given the horizontal
    // alignment and the width.
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - text.size().height()) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - text.size().height();
    text.draw(painter, QPointF(area.left(), top), alignment(), area.width());
}

} // namespace kelmo::ui
