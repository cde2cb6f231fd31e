#pragma once

#include <QFont>
#include <algorithm>

namespace kelmo::ui::RowMetrics {

inline constexpr int markBox = 26;
inline constexpr int spacing = 12;
inline constexpr int menuBox = 24;
inline constexpr int menuGlyph = 18;
inline constexpr int completionGlyph = 21;
inline constexpr int kindGlyph = 19;
inline constexpr int lineSpacing = 7;
inline constexpr int starSpacing = 6;
inline constexpr int starPixels = 10;
inline constexpr int statusSpacing = 8;
inline constexpr int noteLines = 2;
inline constexpr int minimumHeight = markBox;

// The width left for the text column once the mark, the menu button and the three gaps of
// the row (the flexible one at its minimum of 0) are taken.
inline int textColumnWidth(int rowWidth) {
    return std::max(1, rowWidth - markBox - 3 * spacing - menuBox);
}
inline int textColumnLeft() {
    return markBox + spacing;
}
// The room the title line keeps for the star of an important item.
inline int starRoom(bool important) {
    return important ? starSpacing + starPixels : 0;
}

QFont titleFont(bool compact, bool completed);
QFont statusFont();
QFont countdownFont();
QFont noteFont();

} // namespace kelmo::ui::RowMetrics
