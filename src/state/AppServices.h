#pragma once

#include "state/AutostartEntry.h"
#include "state/Clock.h"
#include "state/DocumentPreload.h"
#include "state/Environment.h"
#include "state/NotificationCenter.h"
#include "state/PreferencesStore.h"
#include "state/UserFolders.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace kelmo {

// Everything AppState reaches outside itself. `real()` gives the real ones; tests replace any.
struct AppServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Environment> environment;
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<NotificationCenter> notificationCenter;
    // The application-identifier folder in the user's data directory; used when
    // KELMO_DATA_DIR is not set.
    QString defaultDataDirectory;
    // The reminder-state folder: what a quit could not write is kept there (none: not kept).
    QString stateDirectory;
    // A read of the data file already under way, used when it reads the directory AppState
    // opens; none in tests unless they set one.
    std::shared_ptr<DocumentPreload> preload;
    // The entry that starts the application at login; none means the application offers no
    // such start.
    std::shared_ptr<AutostartEntry> autostart;
    // How long a feedback text stays after it was given.
    std::chrono::milliseconds feedbackDuration = std::chrono::seconds(3);
    // Runs on the calendar-file thread before each file's work; none outside tests, where it
    // holds the work while the test uses the window.
    std::function<void()> calendarFileGate;

    static AppServices real();
};

} // namespace kelmo
