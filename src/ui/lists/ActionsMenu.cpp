#include "ui/lists/ActionsMenu.h"

#include "ui/style/Ink.h"

#include <QStyleOptionMenuItem>

namespace kelmo::ui {

namespace {
// Marks the entry itself, so the mark lives and dies with it.
constexpr char destructiveRole[] = "kelmoDestructive";
} // namespace

QAction* ActionsMenu::addDestructiveAction(const QString& text) {
    QAction* action = addAction(text);
    action->setProperty(destructiveRole, true);
    return action;
}

bool ActionsMenu::isDestructive(const QAction* action) {
    return action && action->property(destructiveRole).toBool();
}

void ActionsMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    if (!isDestructive(action) || !action->isEnabled())
        return;
    const QColor red = Ink::red();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            option->palette.setColor(group, role, red);
        // Under the pointer the entry turns red with white text.
        option->palette.setColor(group, QPalette::Highlight, red);
        option->palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
}

} // namespace kelmo::ui
