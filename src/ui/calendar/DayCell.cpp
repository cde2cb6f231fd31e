#include "ui/calendar/DayCell.h"

#include "ui/calendar/DayCellAccessible.h"
#include "ui/calendar/DayTexts.h"
#include "ui/lists/PlainButton.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelmo::ui {

namespace {
constexpr int kHeight = 43;
constexpr qreal kRadius = 9;
constexpr int kDot = 4;
constexpr int kDotGap = 4;

QFont numberFont(bool bold) {
    return Type::system(14, bold ? Type::Weight::bold : Type::Weight::regular);
}
} // namespace

DayCell::DayCell(QWidget* parent) : QAbstractButton(parent) {
    installDayCellAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(10);
}

QSize DayCell::sizeHint() const {
    return QSize(40, kHeight);
}

void DayCell::setDay(const Day& day, bool isToday, bool isSelected, bool hasDot) {
    const bool selectionChanged = isSelected != m_selected;
    const bool nameChanged = day != m_day || isToday != m_today || accessibleName().isEmpty();
    if (!selectionChanged && !nameChanged && hasDot == m_dot)
        return;
    m_day = day;
    m_today = isToday;
    m_selected = isSelected;
    m_dot = hasDot;
    if (nameChanged)
        setAccessibleName(dayCellAccessibleName(day, isToday));
    if (selectionChanged && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

QColor DayCell::fillColor() const {
    if (m_selected)
        return Ink::accent();
    if (m_today)
        return Ink::withOpacity(Ink::accent(), 0.08);
    return Qt::transparent;
}

QColor DayCell::numberColor() const {
    if (m_selected)
        return Ink::page();
    if (m_today)
        return Ink::accent();
    return Ink::primary();
}

QColor DayCell::dotColor() const {
    if (!m_dot)
        return Qt::transparent;
    return m_selected ? Ink::page() : Ink::accent();
}

void DayCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = rect();

    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(area, kRadius, kRadius);

    // Number and dot, stacked and centred; the dot keeps its place when it is not drawn.
    const QFont font = numberFont(m_today);
    const QFontMetrics metrics(font);
    const int stack = metrics.height() + kDotGap + kDot;
    const int top = (height() - stack) / 2;
    painter.setFont(font);
    painter.setPen(isDown() ? Ink::withOpacity(numberColor(), 0.6) : numberColor());
    painter.drawText(QRect(0, top, width(), metrics.height()), Qt::AlignCenter,
                     QString::number(m_day.day));
    if (m_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dotColor());
        painter.drawEllipse(
            QRectF(width() / 2.0 - kDot / 2.0, top + metrics.height() + kDotGap, kDot, kDot));
    }

    if (keyboardFocusShown(this)) {
        const QColor ring = m_selected ? Ink::page() : Ink::withOpacity(Ink::accent(), 0.8);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 2));
        const qreal inset = m_selected ? 3 : 1;
        painter.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), kRadius - inset,
                                kRadius - inset);
    }
}

void DayCell::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        Q_EMIT focusMoveRequested(-1);
        return;
    case Qt::Key_Right:
        Q_EMIT focusMoveRequested(1);
        return;
    case Qt::Key_Up:
        Q_EMIT focusMoveRequested(-7);
        return;
    case Qt::Key_Down:
        Q_EMIT focusMoveRequested(7);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        animateClick();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

} // namespace kelmo::ui
