#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QSystemTrayIcon;
class QWidget;

namespace kelmo {

class AppState;
class AppearanceController;
class DesktopSettings;
class MainWindow;
class PreferencesStore;

// The application: owns the one AppState (made on first use), the main and settings windows,
// the appearance and the tray icon, and reacts to launch and reopen requests.
class KelmoApp : public QObject {
    Q_OBJECT
public:
    using StateFactory = std::function<std::unique_ptr<AppState>()>;

    // `makeState` defaults to the real state with the real services.
    explicit KelmoApp(StateFactory makeState = {}, QObject* parent = nullptr);
    ~KelmoApp() override;

    // The one state, created the first time anything asks for it.
    AppState& state();
    bool hasState() const { return m_state != nullptr; }

    // Launch finished: apply the stored appearance ("auto" when none is stored) straight from
    // the preferences, then show and raise the main window.
    void launch(PreferencesStore& preferences);
    // A second start of the program: nothing when a window is visible, else the main window
    // comes back (made anew if it was closed).
    void reopen();

    MainWindow* mainWindow() const { return m_main; }
    QWidget* settingsWindow() const { return m_settings; }
    void showMainWindow();
    void openSettings();
    // Shows a tray icon with "open" and "quit" where the desktop has a tray.
    void installTrayIcon();

    AppearanceController& appearance() const { return *m_appearance; }
    DesktopSettings& desktop() const { return *m_desktop; }

private:
    StateFactory m_makeState;
    std::unique_ptr<AppState> m_state;
    DesktopSettings* m_desktop = nullptr;
    AppearanceController* m_appearance = nullptr;
    QPointer<MainWindow> m_main;
    QPointer<QWidget> m_settings;
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace kelmo
