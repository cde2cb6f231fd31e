#include "ui/editor/ItemEditor.h"

#include "state/AppState.h"

namespace kelmo::ui {

ItemEditor::ItemEditor(AppState& state, DayItem original, QWidget* parent)
    : QWidget(parent), m_state(state), m_draft(std::move(original)) {}

} // namespace kelmo::ui
