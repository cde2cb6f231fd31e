#pragma once

#include "model/DayItem.h"

#include <QByteArray>
#include <QList>

// Writing items as an iCalendar file (RFC 5545) that other calendars import.
namespace kelmo::CalendarExport {

// How a lunar birthday or anniversary is written: as its lunar rule (RFC 7529), or, for
// calendars that do not read such rules, with the days of the next 20 years from the day of
// the export listed on the same event instead.
enum class LunarDates { ruleOnly, comingDays };

// One VCALENDAR with every item: birthdays and anniversaries as all-day yearly events, tasks as
// to-dos, each item one component. The same items, day and choice always give the same bytes.
QByteArray encode(const QList<DayItem>& items, const Day& from,
                  LunarDates dates = LunarDates::ruleOnly);

} // namespace kelmo::CalendarExport
