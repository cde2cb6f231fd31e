#pragma once

#include <QObject>

namespace kelmo {

// Reports each return of the application to the active state. The activation that brings up
// a freshly shown window is the state the content finds when it appears, not a return, and is
// not reported.
class ActivationWatcher : public QObject {
    Q_OBJECT
public:
    explicit ActivationWatcher(QObject* parent = nullptr);

    void stateChanged(Qt::ApplicationState state);

Q_SIGNALS:
    void activated();

private:
    bool m_seenActive = false;
};

} // namespace kelmo
