#pragma once

#include "state/NotificationCenter.h"

#include <QString>

#include <memory>

namespace kelmo {

// The application's own notification service: pending requests and the authorisation status
// persist in a file in `stateDirectory`; each request is delivered once at its moment through
// the desktop's notification server (org.freedesktop.Notifications on the session bus).
std::shared_ptr<NotificationCenter> makeLocalNotificationService(const QString& stateDirectory);

} // namespace kelmo
