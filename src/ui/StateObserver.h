#pragma once

#include <QObject>

#include <functional>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

// Calls `refresh` once per event-loop turn after the state announced one or more changes,
// so that a view re-reads the state after the new values are stored (the state announces
// before it stores) and a burst of writes costs one update.
class StateObserver : public QObject {
    Q_OBJECT
public:
    StateObserver(AppState& state, std::function<void()> refresh, QObject* parent);

    // Runs a pending refresh now (for tests and for views that must be current at once).
    void flush();

private:
    void schedule();

    std::function<void()> m_refresh;
    bool m_pending = false;
};

} // namespace kelmo::ui
