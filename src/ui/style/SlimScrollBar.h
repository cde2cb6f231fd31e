#pragma once

#include <QRect>
#include <QStyle>

class QPainter;
class QStyleOptionSlider;
class QWidget;

namespace kelmo::ui::SlimScrollBar {

// A thin rounded thumb in the label colour, no arrow buttons and no groove. The bar lies over
// the edge of the content it scrolls, so its appearing moves nothing. Text fields are the
// exception: their text would run under it, so there it takes its (small) width.
inline constexpr int extent = 10;
inline constexpr int thickness = 6;
inline constexpr int hoverThickness = 8;
inline constexpr int edgeGap = 2;
inline constexpr int minimumThumb = 28;

// Whether the scroll bar `bar` lies over its scroll area's content.
bool overlaysContent(const QWidget* bar);

QRect subControlRect(const QStyleOptionSlider& option, QStyle::SubControl control);
void draw(QPainter& painter, const QStyleOptionSlider& option);

} // namespace kelmo::ui::SlimScrollBar
