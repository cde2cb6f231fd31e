#pragma once

#include <QWidget>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

// The settings window's content: appearance, notification permission, the data folder.
class PreferencesView : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesView(AppState& state, QWidget* parent = nullptr);

private:
    AppState& m_state;
};

} // namespace kelmo::ui
