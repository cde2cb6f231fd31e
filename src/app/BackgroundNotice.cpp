/*
 * Sends the background notice over the desktop notification bus at most until one showing
 * succeeds. A request goes out only when no preference records an earlier showing, none is pending
 * and the session bus is connected. The asynchronous answer clears the pending flag, stores the
 * preference only on success, and reports through answered.
 */
#include "app/BackgroundNotice.h"

#include "state/PreferencesStore.h"
#include "state/notifications/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>

namespace kelmo {

const QString BackgroundNotice::preferenceKey = QStringLiteral("backgroundNoticeShown");
const QString BackgroundNotice::title = QStringLiteral("栖页仍在后台运行");
const QString BackgroundNotice::body =
    QStringLiteral("窗口关闭后，栖页会留在后台，好按时提醒你。再次打开栖页即可回到窗口；"
                   "要完全退出，请按 Ctrl+Q，或选择“文件 → 退出”。");

BackgroundNotice::BackgroundNotice(std::shared_ptr<PreferencesStore> preferences, QObject* parent)
    : QObject(parent), m_preferences(std::move(preferences)) {}

void BackgroundNotice::windowClosedWithoutTray() {
    // m_asking stops repeated closes from sending a second notice while the first is unanswered.
    // Without a preferences store nothing could remember a showing, so nothing is sent.
    if (m_asking || !m_preferences || m_preferences->string(preferenceKey).has_value())
        return;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    NotificationRequest request;
    // The preference key also serves as the notification's identifier.
    request.identifier = preferenceKey;
    request.title = title;
    request.body = body;
    request.defaultSound = false;
    m_asking = true;
    // The fixed text holds no markup characters, so it reads the same to any server.
    auto* watcher = new QDBusPendingCallWatcher(
        DesktopNotifications::show(bus, request, /*bodyMarkup=*/false), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                // Deferred deletion frees the watcher after this handler returns, not while it is
                // still running.
                call->deleteLater();
                m_asking = false;
                // Without a notification server nothing was said: the next close tries again.
                const bool shown = !call->isError();
                if (shown)
                    m_preferences->setString(preferenceKey, QStringLiteral("true"));
                Q_EMIT answered(shown);
            });
}

} // namespace kelmo
