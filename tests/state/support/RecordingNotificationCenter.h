#pragma once

#include "state/NotificationCenter.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelmo::test {

// A notification service that records what it is asked and holds pending requests as the real
// one would. Its answers come later from the event loop, like the real service's, and say what
// the public fields below say at the moment of the call.
class RecordingNotificationCenter final : public NotificationCenter {
public:
    // Answer of the settings query; nothing means the query never answers.
    std::optional<AuthorizationStatus> settingsAnswer = AuthorizationStatus::notDetermined;
    // Keeps the settings answer until releaseSettingsAnswer(), for a test that needs it to
    // arrive at a moment of its choosing.
    bool holdsSettingsAnswer = false;
    // Answer of a permission request.
    bool grants = false;
    std::optional<QString> authorizationFailure;
    // The failure an addition answers with, by request; none by default.
    std::function<std::optional<QString>(const NotificationRequest&)> additionFailure;

    // Every operation in the order it was called: "settings", "authorize:<options>",
    // "removeAll", "remove:<id>,<id>", "add:<id>".
    QStringList calls;
    // Requests added since the last withdraw-all, keyed by identifier.
    QMap<QString, NotificationRequest> pending;
    // Every request ever added, in order.
    QList<NotificationRequest> added;

    void getNotificationSettings(std::function<void(AuthorizationStatus)> answer) override;
    void requestAuthorization(int options,
                              std::function<void(bool, std::optional<QString>)> answer) override;
    void removeAllPendingNotificationRequests() override;
    void removePendingNotificationRequests(const QStringList& identifiers) override;
    void addNotificationRequest(const NotificationRequest& request,
                                std::function<void(std::optional<QString>)> answer) override;

    // Sends the settings answer held back (if any), later from the event loop.
    void releaseSettingsAnswer();

    // The calls since the last `forgetCalls()`.
    void forgetCalls() { calls.clear(); }

private:
    std::function<void()> m_heldSettingsAnswer;
};

} // namespace kelmo::test
