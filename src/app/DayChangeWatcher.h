#pragma once

#include "model/Day.h"

#include <QObject>
#include <functional>

class QTimer;

namespace kelmo {

class AppState;

// Reports a change of the calendar day: a timer armed for the next local midnight, re-armed
// after each firing, and a check every minute that catches clock changes, time-zone changes
// and resume from suspend, where a monotonic timer would be late.
class DayChangeWatcher : public QObject {
    Q_OBJECT
public:
    explicit DayChangeWatcher(AppState& state, QObject* parent = nullptr);

    // Compares today with the day seen last; reports and re-arms when it differs.
    void check();
    // Milliseconds until the next midnight as the state's clock and calendar see it.
    qint64 untilMidnight() const;

Q_SIGNALS:
    void dayChanged();

private:
    void arm();

    AppState& m_state;
    Day m_day;
    QTimer* m_midnight = nullptr;
    QTimer* m_minutely = nullptr;
};

} // namespace kelmo
