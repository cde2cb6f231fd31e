#include "state/AppServices.h"

#include "state/notifications/LocalNotificationService.h"

#include <QDir>

namespace kelmo {

namespace {

QString homeDirectory(const Environment& environment) {
    const std::optional<QString> home = environment.value(QStringLiteral("HOME"));
    if (home && QDir::isAbsolutePath(*home))
        return *home;
    return QDir::homePath();
}

// The XDG base-directory rule: the variable when it holds an absolute path, else the fallback
// below the home directory; then the application's own folder inside it.
QString xdgApplicationDirectory(const Environment& environment, const QString& variable,
                                const QString& fallbackBelowHome) {
    const std::optional<QString> value = environment.value(variable);
    const QString base = value && QDir::isAbsolutePath(*value)
                             ? *value
                             : QDir(homeDirectory(environment)).filePath(fallbackBelowHome);
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral(KELMO_APP_ID)));
}

} // namespace

QString defaultDataDirectory(const Environment& environment) {
    return xdgApplicationDirectory(environment, QStringLiteral("XDG_DATA_HOME"),
                                   QStringLiteral(".local/share"));
}

QString defaultStateDirectory(const Environment& environment) {
    return xdgApplicationDirectory(environment, QStringLiteral("XDG_STATE_HOME"),
                                   QStringLiteral(".local/state"));
}

QString defaultDataDirectory() {
    return defaultDataDirectory(*processEnvironment());
}

QString defaultStateDirectory() {
    return defaultStateDirectory(*processEnvironment());
}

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
