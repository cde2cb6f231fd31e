#pragma once

#include <QMenu>

namespace kelmo::ui {

// The menu of a row's actions. An entry with the destructive role is drawn in the system red,
// as the confirmation's button that finishes it is.
class ActionsMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

    QAction* addDestructiveAction(const QString& text);
    static bool isDestructive(const QAction* action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace kelmo::ui
