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

// The capability a server advertises when it reads a notification's body as markup.
inline const QString bodyMarkupCapability = QStringLiteral("body-markup");

// Asks the server to show `request` now; one that opens an item carries the default action.
// A server that reads the body as markup (`bodyMarkup`) gets it escaped, so that it shows the
// text exactly as written. The reply carries the notification's id or an error.
QDBusPendingCall show(const QDBusConnection& bus, const NotificationRequest& request,
                      bool bodyMarkup);

// Asks the server which optional features it has; the reply carries a list of names.
QDBusPendingCall capabilities(const QDBusConnection& bus);

// `text` as a markup body that shows exactly `text`.
QString escapedBody(const QString& text);

// Asks the server who it is, starting it first where the bus can; a reply without an error
// means a server is there. Gives up after `timeoutMs`.
QDBusPendingCall probe(const QDBusConnection& bus, int timeoutMs);

} // namespace kelmo::DesktopNotifications
