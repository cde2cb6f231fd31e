/*
 * Paints a one-pixel rule over its widget's length, less the inset at each end. The colour is the
 * rule laid over the ground role's colour, both read at paint time.
 */
#include "ui/style/RuleLine.h"

#include "ui/style/Ink.h"

#include <QPainter>

namespace kelmo::ui {

RuleLine::RuleLine(Qt::Orientation orientation, int inset, QWidget* parent, Ink::Role ground)
    : QWidget(parent), m_orientation(orientation), m_inset(inset), m_ground(ground) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    // Clicks pass through to whatever lies under the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RuleLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // For example, a horizontal rule 300 pixels wide with inset 16 fills x 16 to 283, which is 268
    // pixels.
    const QRect line = m_orientation == Qt::Horizontal ? rect().adjusted(m_inset, 0, -m_inset, 0)
                                                       : rect().adjusted(0, m_inset, 0, -m_inset);
    painter.fillRect(line, Ink::over(Ink::rule(), Ink::of(m_ground)));
}

} // namespace kelmo::ui
