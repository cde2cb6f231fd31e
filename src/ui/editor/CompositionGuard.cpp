#include "ui/editor/CompositionGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

namespace kelmo::ui {

namespace {
bool isReturn(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
} // namespace

void CompositionGuard::install(QWidget* field) {
    new CompositionGuard(field);
}

CompositionGuard::CompositionGuard(QWidget* field) : QObject(field), m_field(field) {
    field->installEventFilter(this);
}

bool CompositionGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::InputMethod:
        m_preedit = static_cast<QInputMethodEvent*>(event)->preeditString();
        return false;
    case QEvent::FocusOut:
        m_preedit.clear();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (m_preedit.isEmpty())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isReturn(key) && key->key() != Qt::Key_Escape)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the key so that no shortcut of the window takes it first.
            event->accept();
            return true;
        }
        if (isReturn(key))
            commit();
        else
            discard();
        return true;
    }
    default:
        return false;
    }
}

void CompositionGuard::commit() {
    // A platform input method answers commit() with its own commit event; without one (or if
    // it keeps the text) the field commits the preedit text it was shown.
    QGuiApplication::inputMethod()->commit();
    if (m_preedit.isEmpty())
        return;
    QInputMethodEvent commitEvent;
    commitEvent.setCommitString(m_preedit);
    QCoreApplication::sendEvent(m_field, &commitEvent);
}

void CompositionGuard::discard() {
    QGuiApplication::inputMethod()->reset();
    if (m_preedit.isEmpty())
        return;
    QInputMethodEvent clearEvent;
    QCoreApplication::sendEvent(m_field, &clearEvent);
}

} // namespace kelmo::ui
