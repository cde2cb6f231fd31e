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
class ApplicationService;
class BackgroundNotice;
class DesktopSettings;
class MainWindow;
class PreferencesStore;

// The application: owns the one AppState (made on first use), the main and settings windows,
// the appearance and the tray icon, and reacts to launch and reopen requests.
class KelmoApp : public QObject {
    Q_OBJECT
public:
    using StateFactory = std::function<std::unique_ptr<AppState>()>;

    // `makeState` makes the one state when it is first needed (the process entry gives it the
    // real services; tests give their own).
    explicit KelmoApp(StateFactory makeState, QObject* parent = nullptr);
    ~KelmoApp() override;

    // The one state, created the first time anything asks for it.
    AppState& state();
    bool hasState() const { return m_state != nullptr; }

    enum class Start { window, background };

    // Launch finished: apply the stored appearance ("auto" when none is stored) straight from
    // the preferences, then show and raise the main window. The preferences are kept for the
    // notice that 栖页 runs on after its window closes. A background start shows no window but
    // makes the state at once, so that reminders are planned and delivered; a reopen request
    // (the tray, another start) or an opened reminder brings the window.
    void launch(std::shared_ptr<PreferencesStore> preferences, Start start = Start::window);
    // A request to come forward: a later start of the program, the launcher, the tray or a
    // click on a reminder. It always ends with a usable window in front with the keyboard: a
    // window on screen is raised (with the sheet or confirmation over it, which is what takes
    // the keys); a minimised one does not count as on screen; with none, or with an item to
    // edit, the main window comes back (made anew if it was closed). One that comes before the
    // launch is answered by it.
    void reopen();
    // Where the tray and a reminder ask to come forward: the application service, so that
    // they take the path of a later start. Without one they call reopen().
    void setActivation(ApplicationService* service) { m_activation = service; }
    bool launched() const { return m_launched; }
    // Quits, from the menu, the tray or Ctrl+Q in any window. An open editor's draft is given
    // up and nothing is written, as every change was written when it was made; but when a
    // change could not be written, the user is asked first (write again, quit anyway, or stay).
    void requestQuit();
    // The question asked then, while it is open.
    QWidget* quitQuestion() const;

    MainWindow* mainWindow() const { return m_main; }
    QWidget* settingsWindow() const { return m_settings; }
    void showMainWindow();
    void openSettings();
    // Shows a tray icon with "open" and "quit" where the desktop has a tray.
    void installTrayIcon();

    AppearanceController& appearance() const { return *m_appearance; }
    DesktopSettings& desktop() const { return *m_desktop; }

Q_SIGNALS:
    // Once, for the first request; the process entry ends the event loop on it.
    void quitRequested();

private:
    void activate();
    void bringToFront(QWidget* window);
    void mainWindowClosed();
    void askBeforeQuitting();
    void quitNow();

    StateFactory m_makeState;
    std::unique_ptr<AppState> m_state;
    DesktopSettings* m_desktop = nullptr;
    AppearanceController* m_appearance = nullptr;
    QPointer<MainWindow> m_main;
    QPointer<QWidget> m_settings;
    QSystemTrayIcon* m_tray = nullptr;
    BackgroundNotice* m_backgroundNotice = nullptr;
    ApplicationService* m_activation = nullptr;
    bool m_launched = false;
    bool m_reopenAfterLaunch = false;
    bool m_quitRequested = false;
    QPointer<QWidget> m_quitQuestion;
};

} // namespace kelmo
