/*
 * Maps stored appearance text to a choice and back: "light" and "dark" round-trip, while any other
 * or missing text reads as followDesktop, which is written as "auto".
 */
#include "state/AppearanceChoice.h"

namespace kelmo {

AppearanceChoice appearanceChoiceOf(const std::optional<QString>& stored) {
    if (stored == QLatin1String("light"))
        return AppearanceChoice::light;
    if (stored == QLatin1String("dark"))
        return AppearanceChoice::dark;
    return AppearanceChoice::followDesktop;
}

QString storedText(AppearanceChoice choice) {
    switch (choice) {
    case AppearanceChoice::light:
        return QStringLiteral("light");
    case AppearanceChoice::dark:
        return QStringLiteral("dark");
    case AppearanceChoice::followDesktop:
        break;
    }
    return QStringLiteral("auto");
}

} // namespace kelmo
