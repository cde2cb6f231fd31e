/*
 * Lays out and paints the slim scroll bar for `KelmoStyle`. `subControlRect` divides the bar's
 * length into a groove, inset by `edgeGap` at both ends, and a thumb sized by page step against
 * range. `draw` reuses those runs and narrows them across the bar to the current thickness.
 * `overlaysContent` tells the style whether the bar overlaps its area's content.
 */
#include "ui/style/SlimScrollBar.h"

#include "ui/style/Ink.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

namespace kelmo::ui::SlimScrollBar {

namespace {
// A run along the bar, from `start` for `length`, across its whole thickness.
QRect span(const QStyleOptionSlider& option, int start, int length) {
    // Clamping negative lengths to zero makes a page run empty, rather than inverted, when the
    // thumb sits at an end.
    const QRect& r = option.rect;
    length = std::max(0, length);
    return option.orientation == Qt::Horizontal
               ? QRect(r.left() + start, r.top(), length, r.height())
               : QRect(r.left(), r.top() + start, r.width(), length);
}
} // namespace

// The bar's parent is the area's container and its grandparent is the area. Text edits and item
// views answer false, and so does a bar outside any scroll area.
bool overlaysContent(const QWidget* bar) {
    // A scroll area keeps its bars in a container of its own.
    const QWidget* container = bar ? bar->parentWidget() : nullptr;
    const auto* area =
        container ? qobject_cast<const QAbstractScrollArea*>(container->parentWidget()) : nullptr;
    if (!area)
        return false;
    return !area->inherits("QPlainTextEdit") && !area->inherits("QTextEdit") &&
           !area->inherits("QAbstractItemView");
}

QRect subControlRect(const QStyleOptionSlider& option, QStyle::SubControl control) {
    const int length =
        option.orientation == Qt::Horizontal ? option.rect.width() : option.rect.height();
    const int grooveStart = edgeGap;
    const int grooveLength = std::max(0, length - 2 * edgeGap);
    // The difference is taken in 64 bits, so extreme minimum and maximum values cannot overflow
    // `int`.
    const qint64 range = qint64(option.maximum) - option.minimum;
    int thumbLength = grooveLength;
    // The thumb takes groove × pageStep / (range + pageStep), held between `minimumThumb` and the
    // groove. For a 200-pixel groove with range 900 and page step 100, this is 200 × 100 / 1000 =
    // 20, which rises to 28. A page step of 0 also gives 28, and range 0 keeps the whole groove.
    if (range > 0) {
        const qint64 proportional =
            option.pageStep > 0 ? grooveLength * qint64(option.pageStep) / (range + option.pageStep)
                                : 0;
        thumbLength = int(
            std::clamp<qint64>(proportional, std::min(minimumThumb, grooveLength), grooveLength));
    }
    // The position is mapped into the room the thumb can travel, honouring `upsideDown`. With 172
    // pixels of room and value 450 of 0 to 900, the offset is 86, so the thumb starts at 88.
    const int thumbStart = grooveStart + QStyle::sliderPositionFromValue(
                                             option.minimum, option.maximum, option.sliderPosition,
                                             grooveLength - thumbLength, option.upsideDown);
    const int thumbEnd = thumbStart + thumbLength;
    switch (control) {
    case QStyle::SC_ScrollBarGroove:
        return span(option, grooveStart, grooveLength);
    case QStyle::SC_ScrollBarSlider:
        return span(option, thumbStart, thumbLength);
    // The groove before and after the thumb, where a click pages.
    case QStyle::SC_ScrollBarSubPage:
        return span(option, grooveStart, thumbStart - grooveStart);
    case QStyle::SC_ScrollBarAddPage:
        return span(option, thumbEnd, grooveStart + grooveLength - thumbEnd);
    // Arrow sub-controls get an empty rectangle.
    default:
        // No arrow buttons.
        return {};
    }
}

void draw(QPainter& painter, const QStyleOptionSlider& option) {
    // Nothing is painted when there is nothing to scroll.
    if (option.maximum <= option.minimum)
        return;
    const bool horizontal = option.orientation == Qt::Horizontal;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool pressed = (option.activeSubControls & QStyle::SC_ScrollBarSlider) &&
                         (option.state & QStyle::State_Sunken);
    // Press counts only while the thumb itself is active and sunken.
    const int thick = hovered || pressed ? hoverThickness : thickness;

    // Across the bar, the thumb keeps to the outer edge (right or bottom) of the content.
    const auto across = [&](const QRect& run) {
        const QRectF r(run);
        // Across the bar, the thumb ends `edgeGap` short of the far edge. For a vertical bar from
        // x 0 to 9, the thumb starts at 9 + 1 − 2 − 6 = 2 and spans x 2 to 7.
        return horizontal
                   ? QRectF(r.left(), option.rect.bottom() + 1 - edgeGap - thick, r.width(), thick)
                   : QRectF(option.rect.right() + 1 - edgeGap - thick, r.top(), thick, r.height());
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Half the thickness rounds both ends fully.
    const qreal radius = thick / 2.0;
    // The groove is painted only on hover or press, faintly.
    if (hovered || pressed) {
        painter.setBrush(Ink::withOpacity(Ink::primary(), 0.05));
        painter.drawRoundedRect(across(subControlRect(option, QStyle::SC_ScrollBarGroove)), radius,
                                radius);
    }
    // These factors multiply primary's 0.85 alpha; at rest, 0.24 gives about 0.2.
    painter.setBrush(Ink::withOpacity(Ink::primary(), pressed ? 0.5 : hovered ? 0.38 : 0.24));
    painter.drawRoundedRect(across(subControlRect(option, QStyle::SC_ScrollBarSlider)), radius,
                            radius);
    painter.restore();
}

} // namespace kelmo::ui::SlimScrollBar
