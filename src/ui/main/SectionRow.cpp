/*
 * Paints one sidebar row as a button. A tinted fill marks the current row. Each row has a symbol
 * in a 22 px frame, an optional count aligned to the right edge, and a title elided into the space
 * between them. A focus ring appears after keyboard navigation. setCurrent and setCount repaint
 * only when the value really changes. The layout works inward from a content rect inset 12 px on
 * every side.
 */
#include "ui/main/SectionRow.h"

#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"
#include "ui/style/Typography.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kelmo::ui {

namespace {
constexpr int padding = 12;
constexpr int iconFrame = 22;
constexpr int gap = 12;
constexpr int iconPixels = 16;
constexpr int titlePixels = 14;
constexpr int countPixels = 11;
constexpr qreal cornerRadius = 9;

// The current row's title is semibold; the others are regular.
QFont titleFont(bool current) {
    return Type::system(titlePixels, current ? Type::Weight::semibold : Type::Weight::regular);
}
} // namespace

SectionRow::SectionRow(AppSection section, QWidget* parent)
    : QAbstractButton(parent), m_section(section) {
    // The text is what screen readers announce; painting is done here.
    setText(rawValue(section));
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so clicking a row does not move keyboard focus onto it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SectionRow::setCurrent(bool current) {
    if (m_current == current)
        return;
    m_current = current;
    // The current row gets an accessible description; all other rows have none.
    setAccessibleDescription(current ? QStringLiteral("当前") : QString());
    update();
}

void SectionRow::setCount(std::optional<int> count) {
    // Comparing optionals keeps "no count" (nullopt) distinct from a count of 0, so a change
    // between them repaints.
    if (m_count == count)
        return;
    m_count = count;
    update();
}

QSize SectionRow::sizeHint() const {
    // Measured with the semibold font, so the row keeps its height when it becomes current. Height
    // is the taller of text and symbol plus 24. The width of 160 is nominal; the row expands
    // horizontally.
    const int line =
        std::max(QFontMetrics(titleFont(true)).height(), Symbols::lineHeight(iconPixels));
    return {160, line + 2 * padding};
}

void SectionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    if (m_current) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(fill, Ink::withOpacity(Ink::accent(), 0.1));
    }
    const QColor ink = m_current ? Ink::accent() : Ink::withOpacity(Ink::primary(), 0.75);
    const QRect content = rect().adjusted(padding, padding, -padding, -padding);

    painter.setPen(ink);
    Symbols::draw(painter, QRect(content.left(), content.top(), iconFrame, content.height()),
                  symbol(m_section), iconPixels);

    // QRect::right() is left + width − 1, so add 1 for the exclusive edge. For a 180 px row:
    // content spans 12…167, so right = 168.
    int right = content.right() + 1;
    if (m_count) {
        const QFont countFont = Type::system(countPixels);
        const QString digits = QString::number(*m_count);
        const int width = QFontMetrics(countFont).horizontalAdvance(digits);
        painter.setFont(countFont);
        painter.setPen(Ink::secondary());
        painter.drawText(QRect(right - width, content.top(), width, content.height()),
                         Qt::AlignRight | Qt::AlignVCenter, digits);
        // The count takes its own width plus the gap from the title's space. Example: digits 14 px
        // wide move right from 168 to 142.
        right -= width + gap;
    }

    // The title starts after the icon frame and a gap: 12 + 22 + 12 = 46.
    const int titleLeft = content.left() + iconFrame + gap;
    painter.setFont(titleFont(m_current));
    painter.setPen(ink);
    // Clamped to zero in case the count leaves no room; the title is then elided to fit whatever
    // width remains.
    const QRect titleRect(titleLeft, content.top(), std::max(0, right - titleLeft),
                          content.height());
    painter.drawText(
        titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, titleRect.width()));

    // A focus ring only after keyboard navigation, not for the focus a window hands out.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // The ring is inset 1 px so the 1.5 px pen is not clipped at the widget's edge.
        painter.setPen(QPen(Ink::withOpacity(Ink::accent(), 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }
}

} // namespace kelmo::ui
