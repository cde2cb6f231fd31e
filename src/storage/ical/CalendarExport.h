#pragma once

#include "model/DayItem.h"

#include <QByteArray>
#include <QList>

// Writing items as an iCalendar file (RFC 5545) that other calendars import.
namespace kelmo::CalendarExport {

// One VCALENDAR with every item: birthdays and anniversaries as all-day yearly events, tasks as
// to-dos. The same items always give the same bytes.
QByteArray encode(const QList<DayItem>& items);

} // namespace kelmo::CalendarExport
