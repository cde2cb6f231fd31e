#pragma once

#include "state/NotificationCenter.h"

#include <QList>

namespace kelmo {

// Everything the local notification service keeps between runs.
struct NotificationRecord {
    AuthorizationStatus authorization = AuthorizationStatus::notDetermined;
    // Requests whose moment has not come yet, in the order they were added.
    QList<NotificationRequest> pending;
    // Requests whose moment has come and that the desktop has not yet acknowledged.
    QList<NotificationRequest> delivering;
    friend bool operator==(const NotificationRecord&, const NotificationRecord&) = default;
};

} // namespace kelmo
