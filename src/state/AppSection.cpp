/*
 * Maps each section to its stored text, which is also its id and title, and to its symbol name.
 */
#include "state/AppSection.h"

namespace kelmo {

QString rawValue(AppSection section) {
    switch (section) {
    case AppSection::calendar:
        return QStringLiteral("日历");
    case AppSection::tasks:
        return QStringLiteral("小事");
    case AppSection::anniversaries:
        return QStringLiteral("纪念日");
    case AppSection::completed:
        return QStringLiteral("已完成");
    }
    // Reached only for a value outside the four named sections; it gives an empty string.
    return {};
}

QString symbol(AppSection section) {
    switch (section) {
    case AppSection::calendar:
        return QStringLiteral("calendar");
    case AppSection::tasks:
        return QStringLiteral("checklist");
    case AppSection::anniversaries:
        return QStringLiteral("gift");
    case AppSection::completed:
        return QStringLiteral("checkmark.circle");
    }
    // As above, a value outside the four sections gets an empty symbol name.
    return {};
}

} // namespace kelmo
