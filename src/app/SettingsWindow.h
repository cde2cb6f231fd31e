#pragma once

#include <QWidget>

namespace kelmo {

class AppState;

// The settings window around PreferencesView; one at a time, destroyed when closed.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppState& state, QWidget* parent = nullptr);
};

} // namespace kelmo
