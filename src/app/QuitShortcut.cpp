#include "app/QuitShortcut.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace kelmo {

QuitShortcut::QuitShortcut(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuitShortcut::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (QKeySequence(key->keyCombination()) != keys())
        return QObject::eventFilter(watched, event);
    Q_EMIT activated();
    // The check before shortcuts goes on as usual; the key itself reaches no text field.
    return type == QEvent::KeyPress;
}

} // namespace kelmo
