/*
 * Merges the state's aboutToChange signals into one later call of the refresh callback, made by a
 * zero-delay timer on the next event-loop turn or at once by flush.
 */
#include "ui/StateObserver.h"

#include "state/AppState.h"

#include <QTimer>

namespace kelmo::ui {

StateObserver::StateObserver(AppState& state, std::function<void()> refresh, QObject* parent)
    : QObject(parent), m_refresh(std::move(refresh)) {
    connect(&state, &AppState::aboutToChange, this, &StateObserver::schedule);
}

void StateObserver::schedule() {
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, &StateObserver::flush);
}

void StateObserver::flush() {
    // After an earlier flush, the queued timer call finds nothing to do.
    if (!m_pending)
        return;
    m_pending = false;
    m_refresh();
}

} // namespace kelmo::ui
