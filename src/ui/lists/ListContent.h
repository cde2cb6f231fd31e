#pragma once

#include <QWidget>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

// The tasks, anniversaries and completed sections: a lazily built list of item rows, or the
// section's empty state.
class ListContent : public QWidget {
    Q_OBJECT
public:
    explicit ListContent(AppState& state, QWidget* parent = nullptr);

private:
    AppState& m_state;
};

} // namespace kelmo::ui
