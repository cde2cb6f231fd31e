#include "model/DayLogic.h"
#include "state/AppState.h"
#include "state/ItemOrder.h"
#include "state/ReminderPlan.h"
#include "state/StateMessages.h"
#include "state/WhileAlive.h"

#include <algorithm>

namespace kelmo {

void AppState::requestNotifications() {
    m_services.notificationCenter->requestAuthorization(
        alertOption | soundOption,
        whileAlive(this, [this](bool granted, const std::optional<QString>& failure) {
            setNotificationsEnabled(granted);
            if (failure) {
                setError(StateMessages::permissionFailed() + *failure);
            } else if (granted) {
                scheduleNotifications();
                // Reminders reach the user only while the application runs, so once they
                // are wanted it starts at login too unless the user turns that off.
                // Said, with where to turn it off: nothing starts at login unannounced.
                if (!m_startsAtLogin) {
                    setStartsAtLogin(true);
                    notify(m_startsAtLogin ? StateMessages::notificationsOnWithLoginStart()
                                           : StateMessages::notificationsOn());
                } else {
                    notify(StateMessages::notificationsOn());
                }
            } else {
                notify(StateMessages::notificationsOff());
            }
        }));
}

void AppState::scheduleNotifications() {
    // Until the items are in, a plan would withdraw every reminder already planned.
    if (!m_notificationsEnabled || m_loading)
        return;

    // One reading of the clock and calendar for the whole run, so that the order and the
    // moments agree even when the run straddles midnight.
    const Calendar cal = calendar();
    const QDateTime present = now();
    const Day today = Day::fromInstant(present, cal);

    QList<DayItem> candidates;
    for (const DayItem& item : items()) {
        if (ReminderPlan::wantsReminder(item))
            candidates.append(item);
    }
    candidates = ItemOrder::byImportanceAndNextOccurrence(std::move(candidates), today, cal);

    NotificationCenter& center = *m_services.notificationCenter;
    center.removeAllPendingNotificationRequests();

    for (const DayItem& item : std::as_const(candidates)) {
        for (const NotificationRequest& request :
             ReminderPlan::requests(item, today, present, cal)) {
            center.addNotificationRequest(
                request, whileAlive(this, [this](const std::optional<QString>& failure) {
                    if (failure)
                        setError(StateMessages::reminderFailed() + *failure);
                }));
        }
    }
}

void AppState::openReminder(const NotificationRequest& request) {
    if (m_loading) {
        m_openedWhileLoading = request;
        return;
    }
    const QString itemId = request.userInfo.value(QStringLiteral("itemID")).toString();
    const qsizetype at = m_document.position(QUuid::fromString(itemId));
    const DayItem* item = at >= 0 && uuidText(items()[at].id) == itemId ? &items()[at] : nullptr;
    if (item && item->day) {
        // The occurrence the reminder is about: the first on or after the day it was planned
        // for (the day itself, or the occurrence a reminder ahead counts down to).
        const Calendar cal = calendar();
        const TriggerComponents& t = request.trigger;
        const Day planned(t.year, t.month, t.day);
        const Day day = DayLogic::nextOccurrence(*item, planned, cal).value_or(*item->day);
        const DayItem opened = *item; // edit() below must not read from the document's list
        setSection(AppSection::calendar);
        setMonth(Day(day.year, day.month, 1));
        setSelectedDay(day);
        if (!m_showingEditor)
            edit(opened);
    }
    Q_EMIT reminderOpened();
}

} // namespace kelmo
