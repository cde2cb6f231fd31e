#include "ui/calendar/CalendarContent.h"

#include "state/AppState.h"

namespace kelmo::ui {

CalendarContent::CalendarContent(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {}

} // namespace kelmo::ui
