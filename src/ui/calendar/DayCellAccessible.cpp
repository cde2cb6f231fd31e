/*
 * Gives each DayCell a button accessibility interface. A factory registered once with Qt returns a
 * DayCellAccessible for DayCell widgets; its state is read from the cell, and its two actions
 * press or focus the cell.
 */
#include "ui/calendar/DayCellAccessible.h"

#include "ui/calendar/DayCell.h"

namespace kelmo::ui {

DayCellAccessible::DayCellAccessible(DayCell* cell)
    : QAccessibleWidget(cell, QAccessible::Button) {}

DayCell* DayCellAccessible::cell() const {
    return static_cast<DayCell*>(widget());
}

QAccessible::State DayCellAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Only the selected day takes Tab; the arrow keys reach the others.
    state.focusable = true;
    state.selectable = true;
    // Read from the cell at each query rather than stored here, so it follows the grid's
    // refreshes.
    state.selected = cell()->isSelectedDay();
    state.pressed = cell()->isDown();
    return state;
}

QStringList DayCellAccessible::actionNames() const {
    return QStringList{pressAction(), setFocusAction()};
}

// Any other action name does nothing.
void DayCellAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction())
        cell()->click();
    else if (actionName == setFocusAction())
        cell()->setFocus(Qt::OtherFocusReason);
}

namespace {
QAccessibleInterface* dayCellFactory(const QString& className, QObject* object) {
    // The widget check guards the static_cast below. Returning null lets Qt try other factories or
    // its own interfaces.
    if (className == QLatin1String(DayCell::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new DayCellAccessible(static_cast<DayCell*>(object));
    return nullptr;
}
} // namespace

void installDayCellAccessibility() {
    // The function-local static runs the lambda only on the first call, so repeated calls never
    // register the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(dayCellFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace kelmo::ui
