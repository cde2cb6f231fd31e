#pragma once

#include <QWidget>

namespace kelmo {

class AppState;

// The settings window around PreferencesView; one at a time, destroyed when closed.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppState& state, QWidget* parent = nullptr);

    // Centres the window over `window` (where the user is looking), inside the screen's free
    // area; without a window the window manager places it.
    void placeOver(const QWidget* window);
};

} // namespace kelmo
