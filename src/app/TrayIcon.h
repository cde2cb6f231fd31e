#pragma once

#include <QSystemTrayIcon>

class QMenu;

namespace kelmo {

// The tray entry: a click opens the main window; its menu opens the window or quits.
class TrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

Q_SIGNALS:
    void openRequested();
    void quitRequested();

private:
    QMenu* m_menu = nullptr;
};

} // namespace kelmo
