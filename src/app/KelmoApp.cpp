#include "app/KelmoApp.h"

#include "app/AppearanceController.h"
#include "app/DesktopSettings.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "app/TrayIcon.h"
#include "state/AppAppearance.h"
#include "state/AppState.h"
#include "state/PreferencesStore.h"
#include "ui/main/ContentView.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace kelmo {

KelmoApp::KelmoApp(StateFactory makeState, QObject* parent)
    : QObject(parent), m_makeState(std::move(makeState)) {
    if (!m_makeState)
        m_makeState = [] {
            return std::make_unique<AppState>();
        };
    m_desktop = new DesktopSettings(this);
    m_appearance = new AppearanceController(*m_desktop, this);
    connect(m_desktop, &DesktopSettings::changed, this, [this] {
        if (m_main)
            m_main->content()->setReduceMotion(m_desktop->reduceMotion());
    });
}

KelmoApp::~KelmoApp() {
    // Windows go before the state they read.
    delete m_settings;
    delete m_main;
    delete m_tray;
}

AppState& KelmoApp::state() {
    if (!m_state)
        m_state = m_makeState();
    return *m_state;
}

void KelmoApp::launch(PreferencesStore& preferences) {
    AppAppearance::apply(
        preferences.string(QStringLiteral("appearance")).value_or(QStringLiteral("auto")));
    showMainWindow();
}

void KelmoApp::reopen() {
    if (m_main && m_main->isVisible()) {
        if (m_main->isMinimized())
            showMainWindow();
        return;
    }
    if (m_settings && m_settings->isVisible())
        return;
    showMainWindow();
}

void KelmoApp::showMainWindow() {
    if (!m_main) {
        m_main = new MainWindow(state());
        m_main->content()->setReduceMotion(m_desktop->reduceMotion());
        connect(m_main, &MainWindow::settingsRequested, this, &KelmoApp::openSettings);
        connect(m_main, &MainWindow::quitRequested, qApp, &QCoreApplication::quit,
                Qt::QueuedConnection);
        m_main->placeForFirstShow();
    }
    if (m_main->isMinimized())
        m_main->showNormal();
    else
        m_main->show();
    m_main->raise();
    m_main->activateWindow();
}

void KelmoApp::openSettings() {
    if (!m_settings)
        m_settings = new SettingsWindow(state());
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void KelmoApp::installTrayIcon() {
    if (m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    auto* tray = new TrayIcon(this);
    connect(tray, &TrayIcon::openRequested, this, &KelmoApp::showMainWindow);
    connect(tray, &TrayIcon::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_tray = tray;
    m_tray->show();
}

} // namespace kelmo
