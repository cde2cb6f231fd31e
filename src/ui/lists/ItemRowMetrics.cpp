/*
 * Builds the fonts of an item row's texts from the system typeface; only the title varies, 14 or
 * 16 by compactness and struck out once completed.
 */
#include "ui/lists/ItemRowMetrics.h"

#include "ui/style/Typography.h"

namespace kelmo::ui::RowMetrics {

QFont titleFont(bool compact, bool completed) {
    QFont font = Type::system(compact ? 14 : 16, Type::Weight::medium);
    font.setStrikeOut(completed);
    return font;
}

QFont statusFont() {
    return Type::system(11);
}
QFont countdownFont() {
    return Type::system(11, Type::Weight::medium);
}
QFont noteFont() {
    return Type::system(12);
}

} // namespace kelmo::ui::RowMetrics
