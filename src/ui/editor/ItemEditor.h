#pragma once

#include "model/DayItem.h"

#include <QWidget>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

// The form in which one item is created or changed, shown as the main window's sheet. It works
// on its own copy and reaches the state only on save.
class ItemEditor : public QWidget {
    Q_OBJECT
public:
    ItemEditor(AppState& state, DayItem original, QWidget* parent = nullptr);

Q_SIGNALS:
    // The editor asks its sheet to close (cancel, the close button, Escape, or a stored save).
    void closeRequested();

private:
    AppState& m_state;
    DayItem m_draft;
};

} // namespace kelmo::ui
