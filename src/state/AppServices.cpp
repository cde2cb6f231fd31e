/*
 * Builds the services the running application uses. The notification service is made after the
 * clock and the state directory because it takes both. The autostart entry is made only when an
 * application object exists, since its program path comes from it; otherwise none is set and no
 * start at login is offered.
 */
#include "state/AppServices.h"

#include "state/notifications/LocalNotificationService.h"

#include <QCoreApplication>

namespace kelmo {

AppServices AppServices::real() {
    AppServices services;
    services.clock = systemClock();
    services.environment = processEnvironment();
    services.preferences = settingsPreferencesStore();
    services.stateDirectory = defaultStateDirectory();
    services.notificationCenter =
        makeLocalNotificationService(services.stateDirectory, services.clock);
    services.defaultDataDirectory = kelmo::defaultDataDirectory();
    // The program as the system resolved it for this process, links followed.
    if (QCoreApplication::instance())
        services.autostart =
            AutostartEntry::forUser(*services.environment, QCoreApplication::applicationFilePath());
    return services;
}

} // namespace kelmo
