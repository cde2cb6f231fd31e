#pragma once

#include "state/notifications/NotificationRecord.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>

namespace kelmo {

// The notifications the desktop's server showed for us, so that a click on one (the server's
// ActionInvoked with the default action) can be told from a click on another application's and
// traced back to its request, also by a later run while the server lives. Only the server that
// owns the notification service's name is listened to.
class ShownNotifications : public QObject {
    Q_OBJECT

public:
    ShownNotifications(QDBusConnection bus, QList<ShownNotification> earlier,
                       QObject* parent = nullptr);

    // The server answered a Notify call for `request` with `reply`; kept when a click on it
    // opens an item.
    void remember(const QDBusMessage& reply, const NotificationRequest& request);
    const QList<ShownNotification>& all() const { return m_shown; }

    // How many are kept: older ones are forgotten first.
    static constexpr qsizetype kept = 64;

Q_SIGNALS:
    // The list changed and should be written.
    void changed();
    // The user opened a notification that we showed.
    void opened(const NotificationRequest& request);

private Q_SLOTS:
    void actionInvoked(uint notificationId, const QString& action, const QDBusMessage& signal);
    void notificationClosed(uint notificationId, uint reason, const QDBusMessage& signal);

private:
    qsizetype find(uint notificationId, const QString& server) const;

    QDBusConnection m_bus;
    // The bus's own identity (org.freedesktop.DBus.GetId), once known.
    QString m_busId;
    QList<ShownNotification> m_shown;
};

} // namespace kelmo
