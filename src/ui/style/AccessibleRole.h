#pragma once

#include <QAccessible>

class QWidget;

namespace kelmo::ui {

// Presents `widget` to assistive technologies in `role` instead of its class's generic one (a
// plain window is otherwise a "filler"). Call before anything asks for its accessibility, in
// its constructor.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

} // namespace kelmo::ui
