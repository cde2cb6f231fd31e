/*
 * Draws a strip one pixel high that stretches horizontally, filled with the rule colour.
 */
#include "ui/editor/Rule.h"

#include "ui/style/Ink.h"

#include <QPainter>

namespace kelmo::ui {

Rule::Rule(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Rule::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Ink::rule());
}

} // namespace kelmo::ui
