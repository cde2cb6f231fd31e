/*
 * Draws a line one pixel thick across its orientation that stretches along it, filled on every
 * paint with the rule colour as it is then.
 */
#include "ui/lists/Divider.h"

#include "ui/style/Ink.h"

#include <QPainter>

namespace kelmo::ui {

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Ink::rule());
}

} // namespace kelmo::ui
