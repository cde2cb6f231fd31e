#include "app/KelmoApp.h"

#include "app/AppearanceController.h"
#include "app/ApplicationService.h"
#include "app/BackgroundNotice.h"
#include "app/DesktopSettings.h"
#include "app/MainWindow.h"
#include "app/QuitShortcut.h"
#include "app/SettingsWindow.h"
#include "app/TrayIcon.h"
#include "state/AppState.h"
#include "state/PreferencesStore.h"
#include "ui/main/ContentView.h"
#include "ui/main/QuitQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QSystemTrayIcon>

namespace kelmo {

KelmoApp::KelmoApp(StateFactory makeState, QObject* parent)
    : QObject(parent), m_makeState(std::move(makeState)) {
    m_desktop = new DesktopSettings(this);
    m_appearance = new AppearanceController(*m_desktop, this);
    connect(m_desktop, &DesktopSettings::changed, this, [this] {
        if (m_main)
            m_main->content()->setReduceMotion(m_desktop->reduceMotion());
    });
    connect(new QuitShortcut(this), &QuitShortcut::activated, this, &KelmoApp::requestQuit);
    // The session is ending: nothing can be asked any more, and the process may be ended
    // before its event loop finishes, so what could not be written is kept aside now.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            if (m_state)
                m_state->keepUnwrittenChanges();
        });
    }
}

KelmoApp::~KelmoApp() {
    // Windows go before the state they read.
    delete m_settings;
    delete m_main;
    delete m_tray;
}

AppState& KelmoApp::state() {
    if (!m_state) {
        m_state = m_makeState();
        connect(m_state.get(), &AppState::reminderOpened, this, &KelmoApp::activate);
        connect(m_state.get(), &AppState::appearanceChosen, m_appearance,
                &AppearanceController::apply);
    }
    return *m_state;
}

void KelmoApp::launch(std::shared_ptr<PreferencesStore> preferences, Start start) {
    m_appearance->apply(appearanceChoiceOf(preferences->string(QStringLiteral("appearance"))));
    m_backgroundNotice = new BackgroundNotice(std::move(preferences), this);
    m_launched = true;
    if (start == Start::background && !m_reopenAfterLaunch)
        state();
    else
        showMainWindow();
}

void KelmoApp::reopen() {
    if (!m_launched) {
        m_reopenAfterLaunch = true;
        return;
    }
    const auto onScreen = [](const QWidget* window) {
        return window && window->isVisible() && !window->isMinimized();
    };
    // An item opened from a reminder is edited in a sheet over the main window.
    const bool editing = m_state && m_state->showingEditor();
    if (onScreen(m_main))
        bringToFront(m_main);
    else if (onScreen(m_settings) && !editing)
        bringToFront(m_settings);
    else
        showMainWindow();
}

void KelmoApp::activate() {
    if (m_activation)
        m_activation->activate();
    else
        reopen();
}

void KelmoApp::requestQuit() {
    if (m_quitRequested)
        return;
    if (m_quitQuestion) {
        bringToFront(m_quitQuestion->window());
        return;
    }
    if (m_state) {
        // A change on its way may yet fail: its outcome decides whether to ask.
        m_state->waitForWrites();
        if (m_state->hasUnwrittenChanges()) {
            askBeforeQuitting();
            return;
        }
    }
    quitNow();
}

QWidget* KelmoApp::quitQuestion() const {
    return m_quitQuestion;
}

void KelmoApp::askBeforeQuitting() {
    QWidget* anchor = m_main && m_main->isVisible() ? static_cast<QWidget*>(m_main) : nullptr;
    // The question says what the alert of the failed write said, and what can be done.
    m_state->setError(std::nullopt);
    const QPointer<KelmoApp> self(this);
    m_quitQuestion = ui::askBeforeQuitting(
        anchor, m_state->unwrittenChangesSummary(), m_state->unwrittenReason(),
        [self] {
            if (!self)
                return;
            self->m_state->retryUnwrittenChanges();
            self->requestQuit();
        },
        [self] {
            // What could not be written goes to a recovery copy as the application ends.
            if (self)
                self->quitNow();
        });
}

void KelmoApp::quitNow() {
    if (m_quitRequested)
        return;
    m_quitRequested = true;
    Q_EMIT quitRequested();
}

void KelmoApp::showMainWindow() {
    if (!m_main) {
        m_main = new MainWindow(state());
        m_main->content()->setReduceMotion(m_desktop->reduceMotion());
        connect(m_main, &MainWindow::settingsRequested, this, &KelmoApp::openSettings);
        connect(m_main, &MainWindow::quitRequested, this, &KelmoApp::requestQuit);
        connect(m_main, &MainWindow::closedByUser, this, &KelmoApp::mainWindowClosed);
        m_main->placeForFirstShow();
    }
    if (!m_main->isMinimized())
        m_main->show();
    // Layouts that showing the window invalidated settle now rather than after the window
    // system's first expose, which would otherwise paint the half-laid-out window first (a
    // scroll bar that then goes, the month's days drawn in a second pass).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    bringToFront(m_main);
}

void KelmoApp::openSettings() {
    if (!m_settings) {
        auto* settings = new SettingsWindow(state());
        settings->placeOver(m_main);
        m_settings = settings;
    }
    m_settings->show();
    bringToFront(m_settings);
}

void KelmoApp::bringToFront(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    // A sheet or a confirmation over the window blocks it: that is where the keys must go.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window && modal->isVisible() && modal->parentWidget() &&
        modal->parentWidget()->window() == window) {
        if (modal->isMinimized())
            modal->showNormal();
        modal->raise();
        modal->activateWindow();
    }
}

void KelmoApp::mainWindowClosed() {
    if (!m_tray && m_backgroundNotice)
        m_backgroundNotice->windowClosedWithoutTray();
}

void KelmoApp::installTrayIcon() {
    if (m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    auto* tray = new TrayIcon(this);
    connect(tray, &TrayIcon::openRequested, this, &KelmoApp::activate);
    connect(tray, &TrayIcon::quitRequested, this, &KelmoApp::requestQuit);
    m_tray = tray;
    m_tray->show();
}

} // namespace kelmo
