#include "state/AnswerRelay.h"
#include "state/AppState.h"
#include "state/ItemOrder.h"
#include "state/ReminderPlan.h"
#include "state/StateMessages.h"

namespace kelmo {

void AppState::requestNotifications() {
    m_services.notificationCenter->requestAuthorization(
        alertOption | soundOption,
        relayTo<bool, std::optional<QString>>(
            this, [this](bool granted, const std::optional<QString>& failure) {
                setNotificationsEnabled(granted);
                if (failure) {
                    setError(StateMessages::permissionFailed() + *failure);
                } else if (granted) {
                    scheduleNotifications();
                    notify(StateMessages::notificationsOn());
                } else {
                    notify(StateMessages::notificationsOff());
                }
            }));
}

void AppState::scheduleNotifications() {
    if (!m_notificationsEnabled)
        return;

    // One reading of the clock and calendar for the whole run, so that the order and the
    // moments agree even when the run straddles midnight.
    const Calendar cal = calendar();
    const QDateTime present = now();
    const Day today = Day::fromInstant(present, cal);

    QList<DayItem> candidates;
    for (const DayItem& item : m_document.items) {
        if (ReminderPlan::wantsReminder(item))
            candidates.append(item);
    }
    candidates = ItemOrder::byImportanceAndNextOccurrence(std::move(candidates), today, cal);

    NotificationCenter& center = *m_services.notificationCenter;
    center.removeAllPendingNotificationRequests();

    for (const DayItem& item : std::as_const(candidates)) {
        const std::optional<NotificationRequest> request =
            ReminderPlan::request(item, today, present, cal);
        if (!request)
            continue;
        center.addNotificationRequest(
            *request,
            relayTo<std::optional<QString>>(this, [this](const std::optional<QString>& failure) {
                if (failure)
                    setError(StateMessages::reminderFailed() + *failure);
            }));
    }
}

} // namespace kelmo
