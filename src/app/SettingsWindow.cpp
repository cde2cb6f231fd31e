#include "app/SettingsWindow.h"

#include "ui/preferences/PreferencesView.h"
#include "ui/style/AccessibleRole.h"

#include <QAction>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace kelmo {

SettingsWindow::SettingsWindow(AppState& state, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("设置"));
    // Read as a dialog named by its title, like the desktop's own settings windows.
    ui::setAccessibleRole(this, QAccessible::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is as large as the view, which grows by a row once notifications are on.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new ui::PreferencesView(state));

    auto* close = new QAction(this);
    close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

void SettingsWindow::placeOver(const QWidget* window) {
    if (!window || !window->isVisible())
        return;
    adjustSize();
    QRect area(QPoint(), size());
    area.moveCenter(window->geometry().center());
    if (const QScreen* screen = window->screen()) {
        const QRect free = screen->availableGeometry();
        area.moveLeft(std::clamp(area.left(), free.left(),
                                 std::max(free.left(), free.right() - area.width())));
        area.moveTop(std::clamp(area.top(), free.top(),
                                std::max(free.top(), free.bottom() - area.height())));
    }
    move(area.topLeft());
}

} // namespace kelmo
