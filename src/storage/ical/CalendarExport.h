#pragma once

#include "model/DayItem.h"

#include <QByteArray>
#include <QList>

// Writing items as an iCalendar file (RFC 5545) that other calendars import.
namespace kelmo::CalendarExport {

// One VCALENDAR with every item: birthdays and anniversaries as all-day yearly events, tasks as
// to-dos. A lunar birthday or anniversary becomes its occurrences of the next 20 years from
// `from`, each a single all-day event, since few calendars repeat by the lunar calendar. The
// same items and day always give the same bytes.
QByteArray encode(const QList<DayItem>& items, const Day& from);

} // namespace kelmo::CalendarExport
