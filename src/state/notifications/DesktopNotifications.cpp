#include "state/notifications/DesktopNotifications.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace kelmo::DesktopNotifications {

namespace {

// How long a server may take to show a notification before the delivery counts as failed
// and is tried again later.
constexpr int showTimeoutMs = 10'000;

QVariantMap hintsFor(const NotificationRequest& request) {
    QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral(KELMO_APP_ID)},
        {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)},
    };
    if (request.defaultSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    return hints;
}

} // namespace

bool opensItem(const NotificationRequest& request) {
    return !request.userInfo.value(QStringLiteral("itemID")).toString().isEmpty();
}

QDBusPendingCall show(const QDBusConnection& bus, const NotificationRequest& request) {
    QStringList actions;
    if (opensItem(request))
        actions = {QLatin1String(defaultAction), QStringLiteral("打开")};
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, "Notify");
    message << applicationName << uint(0) << QStringLiteral(KELMO_APP_ID) << request.title
            << request.body << actions << hintsFor(request) << int(-1);
    return bus.asyncCall(message, showTimeoutMs);
}

QDBusPendingCall probe(const QDBusConnection& bus, int timeoutMs) {
    const QDBusMessage message = QDBusMessage::createMethodCall(
        serviceName, objectPath, interfaceName, "GetServerInformation");
    return bus.asyncCall(message, timeoutMs);
}

} // namespace kelmo::DesktopNotifications
