/*
 * Lets a widget choose its accessible role through a dynamic property, which a factory installed
 * on the first call reads when an accessibility interface is requested.
 */
#include "ui/style/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace kelmo::ui {

namespace {
const char* const roleProperty = "kelmoAccessibleRole";

QAccessibleInterface* withChosenRole(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    // A widget without the property gets nullptr, which leaves it to the other factories and the
    // default interface.
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}
} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    // The static initializer installs the factory once, however many widgets are given a role.
    static const bool installed = [] {
        QAccessible::installFactory(&withChosenRole);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(roleProperty, int(role));
}

} // namespace kelmo::ui
