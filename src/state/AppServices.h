#pragma once

#include "model/Calendar.h"
#include "state/Clock.h"
#include "state/DocumentPreload.h"
#include "state/Environment.h"
#include "state/NotificationCenter.h"
#include "state/PreferencesStore.h"

#include <QString>
#include <functional>
#include <memory>

namespace kelmo {

// Everything AppState reaches outside itself. `real()` gives the real ones; tests replace any.
struct AppServices {
    std::shared_ptr<Clock> clock;
    std::function<Calendar()> calendar;
    std::shared_ptr<Environment> environment;
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<NotificationCenter> notificationCenter;
    // The application-identifier folder in the user's data directory; used when
    // KELMO_DATA_DIR is not set.
    QString defaultDataDirectory;
    // A read of the data file already under way, used when it reads the directory AppState
    // opens; none in tests unless they set one.
    std::shared_ptr<DocumentPreload> preload;

    static AppServices real();
};

// $XDG_DATA_HOME (else ~/.local/share) joined with the application identifier.
QString defaultDataDirectory();
// $XDG_STATE_HOME (else ~/.local/state) joined with the application identifier.
QString defaultStateDirectory();

// The same, read from `environment` (XDG_DATA_HOME, XDG_STATE_HOME and HOME). A variable that
// is unset, empty or not an absolute path is ignored, as the XDG rules say.
QString defaultDataDirectory(const Environment& environment);
QString defaultStateDirectory(const Environment& environment);

} // namespace kelmo
