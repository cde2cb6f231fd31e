#include "state/notifications/ShownNotifications.h"

#include "state/notifications/DesktopNotifications.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace kelmo {

namespace {
// The reasons of NotificationClosed after which the notification can no longer be clicked: the
// user dismissed it, or it was closed by a call. An expired one may live on in the server's
// history, where it can still be opened.
constexpr uint dismissedReason = 2;
constexpr uint closedByCallReason = 3;
} // namespace

ShownNotifications::ShownNotifications(QDBusConnection bus, QList<ShownNotification> earlier,
                                       QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_shown(std::move(earlier)) {
    if (!m_bus.isConnected())
        return;
    const auto message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QString> reply = *call;
                if (reply.isValid())
                    m_busId = reply.value();
            });
    // The service name makes the bus and QtDBus pass on only what its current owner sends.
    using namespace DesktopNotifications;
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                  SLOT(actionInvoked(uint, QString, QDBusMessage)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"),
                  this, SLOT(notificationClosed(uint, uint, QDBusMessage)));
}

void ShownNotifications::remember(const QDBusMessage& reply, const NotificationRequest& request) {
    const QList<QVariant> arguments = reply.arguments();
    if (!DesktopNotifications::opensItem(request) || reply.type() != QDBusMessage::ReplyMessage || arguments.size() != 1 ||
        arguments.first().userType() != QMetaType::UInt || m_busId.isEmpty())
        return;
    const uint id = arguments.first().toUInt();
    // A number the server hands out again replaces what it named before.
    if (const qsizetype at = find(id, reply.service()); at >= 0)
        m_shown.removeAt(at);
    m_shown.append({id, reply.service(), m_busId, request});
    if (m_shown.size() > kept)
        m_shown.remove(0, m_shown.size() - kept);
    Q_EMIT changed();
}

qsizetype ShownNotifications::find(uint notificationId, const QString& server) const {
    if (m_busId.isEmpty() || server.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        const ShownNotification& shown = m_shown[i];
        if (shown.notificationId == notificationId && shown.server == server &&
            shown.bus == m_busId)
            return i;
    }
    return -1;
}

void ShownNotifications::actionInvoked(uint notificationId, const QString& action,
                                       const QDBusMessage& signal) {
    if (action != QLatin1String(DesktopNotifications::defaultAction))
        return;
    const qsizetype at = find(notificationId, signal.service());
    if (at < 0)
        return;
    // A copy: whoever hears it may change the list.
    const NotificationRequest request = m_shown[at].request;
    Q_EMIT opened(request);
}

void ShownNotifications::notificationClosed(uint notificationId, uint reason,
                                            const QDBusMessage& signal) {
    if (reason != dismissedReason && reason != closedByCallReason)
        return;
    const qsizetype at = find(notificationId, signal.service());
    if (at < 0)
        return;
    m_shown.removeAt(at);
    Q_EMIT changed();
}

} // namespace kelmo
