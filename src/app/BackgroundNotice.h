#pragma once

#include <QObject>
#include <memory>

namespace kelmo {

class PreferencesStore;

// Where the desktop shows no tray icon, closing the main window leaves 栖页 running out of
// sight (the reminders need it). The first time, a desktop notification says so and how to
// quit; once the desktop has shown it, the preferences remember that, so it is said once.
class BackgroundNotice : public QObject {
    Q_OBJECT
public:
    BackgroundNotice(std::shared_ptr<PreferencesStore> preferences, QObject* parent = nullptr);

    // The main window was closed with no tray icon to come back by.
    void windowClosedWithoutTray();

    static const QString preferenceKey;
    static const QString title;
    static const QString body;

Q_SIGNALS:
    // The desktop answered: `shown` when it showed the notice, false when it could not.
    void answered(bool shown);

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    bool m_asking = false;
};

} // namespace kelmo
