/*
 * An application-wide event filter that turns an unmodified Return or Enter on a focused, enabled,
 * non-checkable button into an animated click.
 */
#include "ui/style/ButtonKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

namespace kelmo::ui {

void ButtonKeys::install() {
    auto* app = QCoreApplication::instance();
    // The direct-child check makes a second install() a no-op, since the filter is parented to the
    // application.
    if (app && !app->findChild<ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly))
        app->installEventFilter(new ButtonKeys(app));
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Masking off KeypadModifier lets keypad Enter count; any other modifier lets the key pass on.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button->isCheckable() || !button->isEnabled() || !button->hasFocus())
        return false;
    button->animateClick();
    // Returning true consumes the key, so it never reaches the form's default button.
    return true;
}

} // namespace kelmo::ui
