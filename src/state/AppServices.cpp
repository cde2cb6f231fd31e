#include "state/AppServices.h"

#include "state/notifications/LocalNotificationService.h"

namespace kelmo {

AppServices AppServices::real() {
    AppServices services;
    services.clock = systemClock();
    services.calendar = [] {
        return Calendar::current();
    };
    services.environment = processEnvironment();
    services.preferences = settingsPreferencesStore();
    services.notificationCenter = makeLocalNotificationService(defaultStateDirectory());
    services.defaultDataDirectory = kelmo::defaultDataDirectory();
    return services;
}

} // namespace kelmo
