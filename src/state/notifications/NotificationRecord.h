#pragma once

#include "state/NotificationCenter.h"

#include <QList>

namespace kelmo {

// A notification the desktop's server showed for us: how the server knows it (its number, its
// name on the bus, and the bus's identity, since both numbers and names start again on another
// bus), and the request it showed.
struct ShownNotification {
    quint32 notificationId = 0;
    QString server;
    QString bus;
    NotificationRequest request;
    friend bool operator==(const ShownNotification&, const ShownNotification&) = default;
};

// Everything the local notification service keeps between runs.
struct NotificationRecord {
    AuthorizationStatus authorization = AuthorizationStatus::notDetermined;
    // Requests whose moment has not come yet, in the order they were added.
    QList<NotificationRequest> pending;
    // Requests whose moment has come and that the desktop has not yet acknowledged.
    QList<NotificationRequest> delivering;
    // Notifications shown most recently that the user may still open, oldest first.
    QList<ShownNotification> shown;
    friend bool operator==(const NotificationRecord&, const NotificationRecord&) = default;
};

} // namespace kelmo
