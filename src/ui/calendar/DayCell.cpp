/*
 * A button that paints one day: a rounded fill, the day number, an optional lunar line, an item
 * dot, a holiday corner mark and a keyboard focus ring. setDay stores what a cell shows, renames
 * it for accessibility only when a named part changed, tells accessibility clients when selection
 * flips, and repaints. Unmodified navigation keys go out as navigationKeyPressed instead of being
 * handled here; Return and Enter click, and a left double-click emits doubleClicked.
 */
#include "ui/calendar/DayCell.h"

#include "ui/calendar/DayCellAccessible.h"
#include "ui/calendar/DayTexts.h"
#include "ui/lists/PlainButton.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kelmo::ui {

namespace {
// The height without a lunar line, and the least height with one.
constexpr int cellHeight = 43;
constexpr qreal radius = 9;
constexpr int dotSize = 4;
constexpr int numberDotGap = 4;
// Between the day number and the lunar line, and between that line and the dot.
constexpr int lunarGap = 0;
constexpr int lunarDotGap = 3;
// Room kept above and below the stack when the lunar line is shown.
constexpr int lunarMargin = 3;

QFont numberFont(bool bold) {
    return Type::system(14, bold ? Type::Weight::bold : Type::Weight::regular);
}
QFont lunarFont() {
    return Type::system(10);
}
QFont holidayFont() {
    return Type::system(9, Type::Weight::medium);
}
// The corner mark's distance from the top and the right edge.
constexpr int holidayInset = 4;
// Measured from the fonts, so the height with a lunar line follows the platform's fonts.
int numberHeight() {
    return QFontMetrics(numberFont(false)).height();
}
int lunarHeight() {
    return QFontMetrics(lunarFont()).height();
}
} // namespace

DayCell::DayCell(QWidget* parent) : QAbstractButton(parent) {
    installDayCellAccessibility();
    // Neither Tab nor a click moves focus onto a cell.
    setFocusPolicy(Qt::NoFocus);
    // The cells share the width; the height is fixed at sizeHint's value.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(10);
}

QSize DayCell::sizeHint() const {
    return QSize(40, heightFor(!m_lunar.text.isEmpty()));
}

// With font heights of 18 and 14, the stack is 18 + 0 + 14 + 3 + 4 = 39, plus 6 of margin gives
// 45, which beats 43; with heights of 16 and 12 the result stays 43.
int DayCell::heightFor(bool withLunarLine) {
    if (!withLunarLine)
        return cellHeight;
    const int stack = numberHeight() + lunarGap + lunarHeight() + lunarDotGap + dotSize;
    return std::max(cellHeight, stack + 2 * lunarMargin);
}

void DayCell::setDay(const Day& day, bool isToday, bool isSelected, bool hasDot,
                     const LunarTexts::CalendarLine& lunar, HolidayStatus holiday) {
    // The name is also set while it is still empty, so the first call always names the cell.
    const bool selectionChanged = isSelected != m_selected;
    const bool nameChanged = day != m_day || isToday != m_today || lunar.text != m_lunar.text ||
                             lunar.labels != m_lunar.labels || holiday != m_holiday ||
                             accessibleName().isEmpty();
    // The festival and solar-term flags only change colours, so they force a repaint but not a new
    // name.
    if (!selectionChanged && !nameChanged && hasDot == m_dot &&
        lunar.isFestivalOrTerm == m_lunar.isFestivalOrTerm &&
        lunar.isSolarTerm == m_lunar.isSolarTerm)
        return;
    m_day = day;
    m_today = isToday;
    m_selected = isSelected;
    m_dot = hasDot;
    m_lunar = lunar;
    m_holiday = holiday;
    if (nameChanged)
        setAccessibleName(dayCellAccessibleName(day, isToday, lunar, holidayMark()));
    // Only the selected flag is reported as changed, and the event is built only while an
    // accessibility client listens.
    if (selectionChanged && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

// Selected is a solid accent, today an 8% accent tint, any other day no fill.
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

// Selected and today colour both lines; otherwise festivals and solar terms stand out in the
// accent and the rest is secondary.
QColor DayCell::lunarColor() const {
    if (m_selected)
        return Ink::page();
    // Tested before today, so a solar term falling on today keeps the solar-term ink.
    if (m_lunar.isSolarTerm)
        return Ink::solarTerm();
    if (m_today || m_lunar.isFestivalOrTerm)
        return Ink::accent();
    return Ink::lunarText();
}

// An ordinary day gives an empty string, which paintEvent reads as no mark.
QString DayCell::holidayMark() const {
    switch (m_holiday) {
    case HolidayStatus::dayOff:
        return QStringLiteral("休");
    case HolidayStatus::workday:
        return QStringLiteral("班");
    case HolidayStatus::ordinary:
        break;
    }
    return {};
}

// A day off stands out in the accent, a worked day stays quiet in the secondary ink; on the
// selected day's accent fill both take the page colour.
QColor DayCell::holidayColor() const {
    if (m_holiday == HolidayStatus::ordinary)
        return Qt::transparent;
    if (m_selected)
        return Ink::page();
    return m_holiday == HolidayStatus::dayOff ? Ink::accent() : Ink::secondary();
}

// Transparent when there is no dot, though paintEvent then does not draw one.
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
    painter.drawRoundedRect(area, radius, radius);

    // Number, lunar line and dot, stacked and centred; the dot keeps its place when it is not
    // drawn.
    const QFont font = numberFont(m_today);
    const QFontMetrics metrics(font);
    const bool lunar = !m_lunar.text.isEmpty();
    const int lunarBlock = lunar ? lunarGap + lunarHeight() : 0;
    const int dotGap = lunar ? lunarDotGap : numberDotGap;
    // Without a lunar line and with a 17-pixel number, the stack is 17 + 4 + 4 = 25, and in a
    // 43-pixel cell top is (43 - 25) / 2 = 9.
    const int stack = metrics.height() + lunarBlock + dotGap + dotSize;
    const int top = (height() - stack) / 2;
    // While the button is held down, the number, lunar line and mark are drawn at 60% opacity; the
    // fill and dot are not.
    const qreal pressed = isDown() ? 0.6 : 1.0;
    painter.setFont(font);
    painter.setPen(Ink::withOpacity(numberColor(), pressed));
    painter.drawText(QRect(0, top, width(), metrics.height()), Qt::AlignCenter,
                     QString::number(m_day.day));
    if (lunar) {
        painter.setFont(lunarFont());
        painter.setPen(Ink::withOpacity(lunarColor(), pressed));
        painter.drawText(QRect(0, top + metrics.height() + lunarGap, width(), lunarHeight()),
                         Qt::AlignCenter, m_lunar.text);
    }
    if (m_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dotColor());
        // The dot is centred across the width, below the number and the lunar block; the stack
        // always counts its gap and size.
        painter.drawEllipse(QRectF(width() / 2.0 - dotSize / 2.0,
                                   top + metrics.height() + lunarBlock + dotGap, dotSize, dotSize));
    }

    if (const QString mark = holidayMark(); !mark.isEmpty()) {
        const QFont font = holidayFont();
        painter.setFont(font);
        painter.setPen(Ink::withOpacity(holidayColor(), pressed));
        const int size = QFontMetrics(font).height();
        // A square as tall as the mark's font, holidayInset from the right edge and one pixel
        // higher than holidayInset from the top.
        painter.drawText(QRect(width() - holidayInset - size, holidayInset - 1, size, size),
                         Qt::AlignCenter, mark);
    }

    if (keyboardFocusShown(this)) {
        // On the accent fill of a selected day, the ring takes the page colour and sits 3 pixels
        // in so it stays inside the fill; otherwise it is 80% accent, 1 pixel in.
        const QColor ring = m_selected ? Ink::page() : Ink::withOpacity(Ink::accent(), 0.8);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 2));
        const qreal inset = m_selected ? 3 : 1;
        // The corner radius shrinks by the inset so the ring's corners follow the fill's.
        painter.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), radius - inset,
                                radius - inset);
    }
}

void DayCell::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // The keypad modifier is ignored so keypad arrows count too; with Shift, Control or any
        // other modifier the key goes to the base class.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            Q_EMIT navigationKeyPressed(event->key());
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shows the pressed look briefly and emits clicked, as a mouse click would.
        animateClick();
        return;
    default:
        break;
    }
    QAbstractButton::keyPressEvent(event);
}

void DayCell::mouseDoubleClickEvent(QMouseEvent* event) {
    // A left double-click is taken here and accepted; other buttons go to the base class.
    if (event->button() == Qt::LeftButton) {
        Q_EMIT doubleClicked();
        event->accept();
        return;
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

} // namespace kelmo::ui
