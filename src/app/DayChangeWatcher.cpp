#include "app/DayChangeWatcher.h"

#include "state/AppState.h"

#include <QTimer>

namespace kelmo {

namespace {
// Fires a little after midnight, never just before it.
constexpr qint64 afterMidnightMs = 200;
constexpr int minuteMs = 60 * 1000;
} // namespace

DayChangeWatcher::DayChangeWatcher(AppState& state, QObject* parent)
    : QObject(parent), m_state(state), m_day(state.currentDay()) {
    m_midnight = new QTimer(this);
    m_midnight->setSingleShot(true);
    m_midnight->setTimerType(Qt::PreciseTimer);
    connect(m_midnight, &QTimer::timeout, this, &DayChangeWatcher::check);
    m_minutely = new QTimer(this);
    m_minutely->setInterval(minuteMs);
    connect(m_minutely, &QTimer::timeout, this, &DayChangeWatcher::check);
    m_minutely->start();
    arm();
}

qint64 DayChangeWatcher::untilMidnight() const {
    const QDateTime now = m_state.now();
    const Calendar calendar = m_state.calendar();
    const QDate tomorrow = calendar.dateOf(now).addDays(1);
    const std::optional<QDateTime> midnight = calendar.startOfDay(tomorrow);
    if (!midnight)
        return minuteMs;
    return std::max<qint64>(0, now.msecsTo(*midnight));
}

void DayChangeWatcher::arm() {
    // Long waits are capped: the minutely check covers the rest, and a capped timer cannot
    // overflow or drift far across a suspend.
    const qint64 wait = std::min<qint64>(untilMidnight() + afterMidnightMs, 6 * 60 * minuteMs);
    m_midnight->start(int(wait));
}

void DayChangeWatcher::check() {
    const Day today = m_state.currentDay();
    const bool changed = today != m_day;
    m_day = today;
    arm();
    if (changed)
        Q_EMIT dayChanged();
}

} // namespace kelmo
