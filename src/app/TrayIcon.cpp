/*
 * Builds the tray icon and its menu; the menu's actions and a click or double-click on the icon
 * emit openRequested or quitRequested for the owner to act on.
 */
#include "app/TrayIcon.h"

#include "app/AppIcon.h"

#include <QMenu>

namespace kelmo {

TrayIcon::TrayIcon(QObject* parent) : QSystemTrayIcon(parent) {
    setIcon(appIcon());
    setToolTip(QStringLiteral("栖页"));
    m_menu = new QMenu;
    m_menu->addAction(QStringLiteral("打开栖页"), this, &TrayIcon::openRequested);
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(QStringLiteral("退出"), this, &TrayIcon::quitRequested);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    setContextMenu(m_menu);
    connect(this, &QSystemTrayIcon::activated, this, [this](ActivationReason reason) {
        if (reason == Trigger || reason == DoubleClick)
            Q_EMIT openRequested();
    });
}

TrayIcon::~TrayIcon() {
    // The menu is created without a parent, so the icon deletes it.
    delete m_menu;
}

} // namespace kelmo
