#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace kelmo {

// The calendar by which a birthday or an anniversary recurs. Its `day` is always the Gregorian
// date on which it happened; `chinese` makes it come back on the same lunar month and day.
enum class CalendarSystem { gregorian, chinese };

// The stored text: "chinese"; empty for the Gregorian calendar, which is never written.
QString rawValue(CalendarSystem calendar);
// Exactly "chinese" gives the Chinese calendar; anything else gives nothing.
std::optional<CalendarSystem> calendarSystemFromRawValue(QStringView text);

} // namespace kelmo
