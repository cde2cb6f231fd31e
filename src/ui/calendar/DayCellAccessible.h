#pragma once

#include <QAccessibleWidget>

namespace kelmo::ui {

class DayCell;

// How a screen reader sees a day of the month grid: a button named like "3月15日 今天" that
// is selectable, selected when it is the selected day, focusable by the arrow keys, and that
// can be pressed.
class DayCellAccessible : public QAccessibleWidget {
public:
    explicit DayCellAccessible(DayCell* cell);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    DayCell* cell() const;
};

// Registers the interface with Qt's accessibility once.
void installDayCellAccessibility();

} // namespace kelmo::ui
