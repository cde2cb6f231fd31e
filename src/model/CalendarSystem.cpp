/*
 * Converts a calendar system to and from its stored text: gregorian writes empty text, and only
 * exactly "chinese" reads back as a system.
 */
#include "model/CalendarSystem.h"

namespace kelmo {

QString rawValue(CalendarSystem calendar) {
    switch (calendar) {
    case CalendarSystem::gregorian:
        return {};
    case CalendarSystem::chinese:
        return QStringLiteral("chinese");
    }
    return {};
}

std::optional<CalendarSystem> calendarSystemFromRawValue(QStringView text) {
    if (text == u"chinese")
        return CalendarSystem::chinese;
    return std::nullopt;
}

} // namespace kelmo
