#include "ui/preferences/PreferencesView.h"

#include "state/AppState.h"

namespace kelmo::ui {

PreferencesView::PreferencesView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {}

} // namespace kelmo::ui
