#pragma once

#include <QKeySequence>
#include <QObject>

namespace kelmo {

// Ctrl+Q from any window of the application: the main window, the settings window, a sheet or
// a confirmation over them, an open menu. A menu's shortcut only reaches its own window, and
// not while something modal sits on it. Installs itself on the application for its lifetime.
class QuitShortcut : public QObject {
    Q_OBJECT
public:
    explicit QuitShortcut(QObject* parent = nullptr);

    static QKeySequence keys() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }

Q_SIGNALS:
    // May come more than once for one press (the shortcut check and the key itself).
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kelmo
