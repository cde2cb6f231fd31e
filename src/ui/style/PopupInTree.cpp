/*
 * Adds a pop-up to its dialog's accessible children. `showPopupInTree` installs an accessibility
 * factory once per process and stores the pop-up in a dynamic property on the dialog. The factory
 * wraps every widget that carries the property in `DialogWithPopup`, which appends the pop-up
 * after the dialog's own children while it is visible.
 */
#include "ui/style/PopupInTree.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

namespace kelmo::ui {

namespace {
const char* const popupProperty = "kelmoPopupInTree";

class DialogWithPopup : public QAccessibleWidget {
public:
    DialogWithPopup(QWidget* dialog, QWidget* popup)
        : QAccessibleWidget(dialog, QAccessible::Dialog), m_popup(popup) {}

    // The pop-up takes the index just past the dialog's own children. The `QPointer` turns null if
    // the pop-up is destroyed, so the pop-up then drops out of the count.
    int childCount() const override { return QAccessibleWidget::childCount() + (shown() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index == own && shown())
            return QAccessible::queryAccessibleInterface(m_popup);
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child && shown() && child->object() == m_popup)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    bool shown() const { return m_popup && m_popup->isVisible(); }

    QPointer<QWidget> m_popup;
};

// Returning null for anything without the property leaves that object to the other factories.
QAccessibleInterface* dialogWithPopup(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant popup = object->property(popupProperty);
    if (!popup.isValid())
        return nullptr;
    return new DialogWithPopup(static_cast<QWidget*>(object), popup.value<QWidget*>());
}
} // namespace

void showPopupInTree(QWidget* dialog, QWidget* popup) {
    // The static initialiser runs once, so repeated calls never install the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(&dialogWithPopup);
        return true;
    }();
    Q_UNUSED(installed);
    dialog->setProperty(popupProperty, QVariant::fromValue(popup));
}

} // namespace kelmo::ui
