#include "app/SettingsWindow.h"

#include "ui/preferences/PreferencesView.h"

#include <QAction>
#include <QVBoxLayout>

namespace kelmo {

SettingsWindow::SettingsWindow(AppState& state, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::PreferencesView(state));

    auto* close = new QAction(this);
    close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

} // namespace kelmo
