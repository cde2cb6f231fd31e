/*
 * Builds the D-Bus calls to the freedesktop notification server and sends them without blocking;
 * callers watch the pending calls returned. `show()` passes the `Notify` arguments in the order
 * the specification fixes: application name, a replaces-id of 0 (a new notification), icon,
 * summary, body, actions, hints, and an expiry of -1, which leaves the display time to the server.
 * `capabilities()` and `probe()` ask the same server for its features and its identity.
 */
#include "state/notifications/DesktopNotifications.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace kelmo::DesktopNotifications {

namespace {

// How long a server may take to show a notification before the delivery counts as failed
// and is tried again later.
constexpr int showTimeoutMs = 10'000;

// Urgency 1 is the specification's normal level. The sound hint names a sound-theme event and is
// added only when the request wants its default sound.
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

// A missing or empty `itemID` gives an empty string, so such a request offers no action.
bool opensItem(const NotificationRequest& request) {
    return !request.userInfo.value(QStringLiteral("itemID")).toString().isEmpty();
}

// Replaces only `&`, `<` and `>`, the characters a markup server parses. For example, "a<b & c"
// becomes "a&lt;b &amp; c"; quotes stay as written.
QString escapedBody(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QLatin1String("&amp;");
        else if (c == u'<')
            escaped += QLatin1String("&lt;");
        else if (c == u'>')
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QDBusPendingCall show(const QDBusConnection& bus, const NotificationRequest& request,
                      bool bodyMarkup) {
    QStringList actions;
    // Actions are a flat list of key and label pairs; the `defaultAction` key is what a click on
    // the notification invokes.
    if (opensItem(request))
        actions = {QLatin1String(defaultAction), QStringLiteral("打开")};
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, "Notify");
    message << applicationName << uint(0) << QStringLiteral(KELMO_APP_ID) << request.title
            << (bodyMarkup ? escapedBody(request.body) : request.body) << actions
            << hintsFor(request) << int(-1);
    // A server that neither shows nor refuses within `showTimeoutMs` makes the call end in an
    // error, which the caller treats as a failed delivery.
    return bus.asyncCall(message, showTimeoutMs);
}

QDBusPendingCall capabilities(const QDBusConnection& bus) {
    const QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, "GetCapabilities");
    return bus.asyncCall(message, showTimeoutMs);
}

QDBusPendingCall probe(const QDBusConnection& bus, int timeoutMs) {
    const QDBusMessage message = QDBusMessage::createMethodCall(
        serviceName, objectPath, interfaceName, "GetServerInformation");
    return bus.asyncCall(message, timeoutMs);
}

} // namespace kelmo::DesktopNotifications
