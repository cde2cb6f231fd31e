#pragma once

class QWidget;

namespace kelmo::ui {

// Lists `popup` (a pop-up window, such as a date field's calendar) among the children `dialog`
// shows to assistive technologies while it is open: the toolkit leaves pop-up windows out of
// the application's tree, except a pop-up choice's list. Call before anything asks for the
// dialog's accessibility, right after creating it.
void showPopupInTree(QWidget* dialog, QWidget* popup);

} // namespace kelmo::ui
