#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace kelmo {

enum class AuthorizationStatus {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
    ephemeral = 4
};

// Option bits of a permission request.
enum NotificationOption { badgeOption = 1, soundOption = 2, alertOption = 4 };

// Year, month, day, hour and minute of a one-shot trigger, read in the user's calendar and time
// zone at the moment the service plans the delivery.
struct TriggerComponents {
    qint64 year = 0;
    qint64 month = 0;
    qint64 day = 0;
    int hour = 0;
    int minute = 0;
    friend bool operator==(const TriggerComponents&, const TriggerComponents&) = default;
};

struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    bool defaultSound = true;
    QVariantMap userInfo;
    TriggerComponents trigger;
    bool repeats = false;
    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

// The five operations of the local notification service. The service lives on the thread of
// those who call it (the UI thread); every answer comes later, from that thread's event loop,
// never inside the call.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    virtual void getNotificationSettings(std::function<void(AuthorizationStatus)> answer) = 0;
    virtual void requestAuthorization(
        int options, std::function<void(bool granted, std::optional<QString> failure)> answer) = 0;
    virtual void removeAllPendingNotificationRequests() = 0;
    virtual void removePendingNotificationRequests(const QStringList& identifiers) = 0;
    virtual void
    addNotificationRequest(const NotificationRequest& request,
                           std::function<void(std::optional<QString> failure)> answer) = 0;

    // Why the service's own record could not be read when it started, for the user; nothing
    // when all is well.
    virtual std::optional<QString> problem() const { return std::nullopt; }
    // Who learns that the user opened (clicked) a notification this service delivered: given
    // the request as it was delivered, from the event loop like an answer. A later call
    // replaces the handler. A service whose notifications cannot be opened never calls it.
    virtual void setResponseHandler(std::function<void(const NotificationRequest&)>) {}
};

// Whether withdrawing `named` withdraws the request `identifier`: the same text, or `named`
// followed by "#" and anything (the requests derived from one item's identifier).
bool isNamedBy(QStringView identifier, QStringView named);

} // namespace kelmo
