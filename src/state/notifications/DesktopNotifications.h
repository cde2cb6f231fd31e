#pragma once

#include "state/NotificationCenter.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QString>

namespace kelmo::DesktopNotifications {

// The desktop's notification server on the session bus.
inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

// The name the application shows in notifications.
inline const QString applicationName = QStringLiteral("栖页");

// The key of the action a click on the notification invokes.
inline constexpr char defaultAction[] = "default";

// Whether a click on the notification of `request` opens something: it names an item (user
// information "itemID"). Others, such as a summary of several reminders, offer no click.
bool opensItem(const NotificationRequest& request);

// Asks the server to show `request` now; one that opens an item carries the default action. The reply carries
// the notification's id or an error.
QDBusPendingCall show(const QDBusConnection& bus, const NotificationRequest& request);

// Asks the server who it is, starting it first where the bus can; a reply without an error
// means a server is there. Gives up after `timeoutMs`.
QDBusPendingCall probe(const QDBusConnection& bus, int timeoutMs);

} // namespace kelmo::DesktopNotifications
