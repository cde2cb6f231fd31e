/*
 * Gives a marked QComboBox its own accessibility interface. nameComboBox() sets a property and the
 * accessible name, and installs, once, a factory that wraps any QComboBox carrying that property
 * in NamedComboBox. That interface reports the accessible name as the Name and the current text as
 * the Value, exposes the pop-up list as its single child, and opens or closes the pop-up through
 * its actions.
 */
#include "ui/style/ComboBoxName.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace kelmo::ui {

namespace {
const char* const namedProperty = "kelmoNamedComboBox";

// What the toolkit's own pop-up interface offers (the list as its child, opening it as its
// action), with the name and the value apart.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        addControllingSignal(QLatin1String("activated(int)"));
    }

    QComboBox* box() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return box()->accessibleName();
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }

    // The list view is the only child, at index 0, and only while the box has a view.
    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view())
                                           : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && box()->view() && child->object() == box()->view() ? 0 : -1;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // The box is always expandable, and it counts as expanded while its list view is visible.
        s.expanded = box()->view() && box()->view()->isVisible();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override {
        // Both actions toggle the pop-up: they hide it when it is open and show it when it is
        // closed; other actions go to the base class.
        if (name == showMenuAction() || name == pressAction()) {
            if (box()->view() && box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* namedComboBox(const QString& className, QObject* object) {
    // Any other class name, or a combo box without the property, gets nullptr, which leaves it to
    // the other factories and the default interface.
    if (className != QLatin1String("QComboBox") || !object->property(namedProperty).toBool())
        return nullptr;
    return new NamedComboBox(static_cast<QComboBox*>(object));
}
} // namespace

void nameComboBox(QComboBox* box, const QString& name) {
    // The static initializer installs the factory once, however many boxes are named.
    static const bool installed = [] {
        QAccessible::installFactory(&namedComboBox);
        return true;
    }();
    Q_UNUSED(installed);
    box->setProperty(namedProperty, true);
    box->setAccessibleName(name);
}

} // namespace kelmo::ui
