#include "model/DayLogic.h"
#include "state/AppState.h"
#include "state/StateMessages.h"

#include <QTimer>
#include <algorithm>

namespace kelmo {

namespace {
constexpr int kFeedbackMilliseconds = 3000;
} // namespace

Timestamp AppState::nowTimestamp() const {
    return timestampFromDateTime(now());
}

void AppState::newItem(ItemKind kind, std::optional<Day> date) {
    if (!m_canWrite)
        return;
    DayItem item;
    item.kind = kind;
    if (date)
        item.day = date;
    else if (kind != ItemKind::task)
        item.day = m_selectedDay;
    item.createdAt = nowTimestamp();
    item.updatedAt = item.createdAt;
    setEditing(std::move(item));
    setShowingEditor(true);
}

void AppState::edit(const DayItem& item) {
    setEditing(item);
    setShowingEditor(true);
}

bool AppState::save(const DayItem& item) {
    if (!writable())
        return false;

    DayItem copy = item;
    copy.title = DayLogic::trimmed(copy.title);
    // The document holds what the file will: no lead time where it does not count.
    copy.remindAhead = effectiveRemindAhead(copy);
    copy.updatedAt = nowTimestamp();

    const auto fail = [this](const QString& reason) {
        setError(StateMessages::withReason(StateMessages::saveFailed(), reason));
        return false;
    };
    if (const auto valid = DayLogic::validate(copy, calendar()); !valid)
        return fail(DayLogic::errorDescription(valid.error()));

    DayDocument next{m_document.schema, m_document.items};
    const auto existing = std::find_if(next.items.begin(), next.items.end(),
                                       [&](const DayItem& other) { return other.id == copy.id; });
    if (existing != next.items.end())
        *existing = std::move(copy);
    else
        next.items.append(std::move(copy));

    if (const auto written = m_repository->save(next); !written)
        return fail(written.error().errorDescription());

    setDocument(std::move(next));
    scheduleNotifications();
    return true;
}

void AppState::remove(const DayItem& item) {
    if (!writable())
        return;

    // `item` may be an element of the document's own list, which setDocument() frees.
    const QUuid id = item.id;
    DayDocument next{m_document.schema, m_document.items};
    next.items.removeIf([&](const DayItem& other) { return other.id == id; });

    if (const auto written = m_repository->save(next); !written) {
        setError(StateMessages::withReason(StateMessages::removeFailed(),
                                           written.error().errorDescription()));
        return;
    }
    setDocument(std::move(next));
    m_services.notificationCenter->removePendingNotificationRequests({uuidText(id)});
    notify(StateMessages::removed());
}

void AppState::toggleImportant(const DayItem& item) {
    DayItem copy = item;
    copy.important = !copy.important;
    save(copy);
}

void AppState::toggleCompleted(const DayItem& item) {
    if (item.kind != ItemKind::task)
        return;
    DayItem copy = item;
    if (copy.isCompleted())
        copy.completedAt.reset();
    else
        copy.completedAt = nowTimestamp();
    if (!save(copy))
        return;
    notify(copy.isCompleted() ? StateMessages::taskCompleted() : StateMessages::taskReopened());
}

void AppState::notify(const QString& message) {
    if (!m_feedbackTask) {
        m_feedbackTask = new QTimer(this);
        m_feedbackTask->setSingleShot(true);
        m_feedbackTask->setTimerType(Qt::PreciseTimer);
        connect(m_feedbackTask, &QTimer::timeout, this, [this] { setFeedback(std::nullopt); });
    }
    // Stopping cancels the pending clearing, so an older message's timer never clears a newer
    // message; each message then stays for the full period after its own call.
    m_feedbackTask->stop();
    setFeedback(message);
    m_feedbackTask->start(kFeedbackMilliseconds);
}

} // namespace kelmo
