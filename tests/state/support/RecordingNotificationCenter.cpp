/*
 * Fake notification center that logs each call as a short string in `calls`. It keeps each added
 * request in `added` and the ones still scheduled in `pending`. Answers go through the event loop
 * via answerLater, never inside the call, so a test must let the loop run before it sees them.
 */
#include "support/RecordingNotificationCenter.h"

#include <QCoreApplication>
#include <algorithm>
#include <utility>

namespace kelmo::test {

namespace {
// Runs `answer` from the event loop, never inside the call, as the real service does.
void answerLater(std::function<void()> answer) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(answer),
                              Qt::QueuedConnection);
}
} // namespace

void RecordingNotificationCenter::getNotificationSettings(
    std::function<void(AuthorizationStatus)> answer) {
    calls << QStringLiteral("settings");
    // Without a configured answer, the callback is never called.
    if (!settingsAnswer)
        return;
    // The status is captured now, so changing settingsAnswer later does not change this answer.
    const AuthorizationStatus status = *settingsAnswer;
    if (holdsSettingsAnswer) {
        m_heldSettingsAnswer = [answer, status] {
            answer(status);
        };
        return;
    }
    answerLater([answer, status] { answer(status); });
}

void RecordingNotificationCenter::releaseSettingsAnswer() {
    if (m_heldSettingsAnswer)
        answerLater(std::exchange(m_heldSettingsAnswer, {}));
}

void RecordingNotificationCenter::requestAuthorization(
    int options, std::function<void(bool, std::optional<QString>)> answer) {
    calls << QStringLiteral("authorize:%1").arg(options);
    const bool granted = grants;
    const std::optional<QString> failure = authorizationFailure;
    answerLater([answer, granted, failure] { answer(granted, failure); });
}

void RecordingNotificationCenter::removeAllPendingNotificationRequests() {
    calls << QStringLiteral("removeAll");
    pending.clear();
}

void RecordingNotificationCenter::removePendingNotificationRequests(
    const QStringList& identifiers) {
    calls << QStringLiteral("remove:") + identifiers.join(QLatin1Char(','));
    // Drops each pending entry whose key isNamedBy matches with any of the given identifiers.
    pending.removeIf([&](const auto& entry) {
        return std::any_of(identifiers.begin(), identifiers.end(),
                           [&](const QString& name) { return isNamedBy(entry.key(), name); });
    });
}

void RecordingNotificationCenter::addNotificationRequest(
    const NotificationRequest& request, std::function<void(std::optional<QString>)> answer) {
    calls << QStringLiteral("add:") + request.identifier;
    added << request;
    // A request that the additionFailure hook rejects is still listed in added but never becomes
    // pending.
    const std::optional<QString> failure =
        additionFailure ? additionFailure(request) : std::nullopt;
    if (!failure)
        pending.insert(request.identifier, request);
    answerLater([answer, failure] { answer(failure); });
}

} // namespace kelmo::test
