/*
 * Emits activated each time the application returns to the active state, except the first
 * activation when it was not yet active at construction, since that one only shows the new window.
 */
#include "app/ActivationWatcher.h"

#include <QGuiApplication>

namespace kelmo {

ActivationWatcher::ActivationWatcher(QObject* parent) : QObject(parent) {
    m_seenActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &ActivationWatcher::stateChanged);
}

void ActivationWatcher::stateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive)
        return;
    if (!m_seenActive) {
        m_seenActive = true;
        return;
    }
    Q_EMIT activated();
}

} // namespace kelmo
