/*
 * Measures start-up by filtering the window's events. On the first paint it queues one report of
 * the elapsed milliseconds, then a quit. m_done makes every later paint pass through untouched.
 */
#include "app/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace kelmo {

FirstPaintProbe::FirstPaintProbe(QWidget* window, QElapsedTimer sinceStart)
    : QObject(window), m_sinceStart(sinceStart) {
    window->installEventFilter(this);
}

bool FirstPaintProbe::requested() {
    const QByteArray value = qgetenv("KELMO_EXIT_AFTER_FIRST_PAINT");
    // An unset variable, an empty value and "0" all leave the probe off.
    return !value.isEmpty() && value != "0";
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (!m_done && event->type() == QEvent::Paint) {
        m_done = true;
        // The window's paint is over once the event has been delivered and flushed.
        QTimer::singleShot(0, this, [this] {
            std::printf("first-paint-ms %.1f\n", m_sinceStart.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    // Events are never swallowed: the paint itself still goes ahead.
    return QObject::eventFilter(watched, event);
}

} // namespace kelmo
