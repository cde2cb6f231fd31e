#include "ui/style/RuleLine.h"

#include "ui/style/Ink.h"

#include <QPainter>

namespace kelmo::ui {

RuleLine::RuleLine(Qt::Orientation orientation, int inset, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_inset(inset) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RuleLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect line = m_orientation == Qt::Horizontal ? rect().adjusted(m_inset, 0, -m_inset, 0)
                                                       : rect().adjusted(0, m_inset, 0, -m_inset);
    painter.fillRect(line, Ink::rule());
}

} // namespace kelmo::ui
