#include "ui/lists/ListContent.h"

#include "state/AppState.h"

namespace kelmo::ui {

ListContent::ListContent(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {}

} // namespace kelmo::ui
