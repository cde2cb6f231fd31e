#pragma once

#include "model/ItemKind.h"

#include <QString>
#include <QStringView>
#include <optional>

// The words both directions of the calendar-file interchange agree on.
namespace kelmo::ical {

// The category written for each kind: the kind's own title, so that other calendars show it
// in the user's language.
QString categoryOf(ItemKind kind);
// The kind a category names, in Chinese or English ("生日", "birthday", "纪念日"...), or
// nothing.
std::optional<ItemKind> kindOfCategory(QStringView category);
// Whether a title says it is a birthday ("生日", "birthday").
bool namesBirthday(QStringView title);

// The text as an iCalendar TEXT value can hold it: RFC 5545 allows no control characters but the
// tab and the line break (which libical escapes); a carriage return, alone or before a line
// feed, becomes one line feed. Import applies the same, so what is imported can be exported.
QString plainText(QStringView text);

// Alarms ring at 09:00: this many seconds after the start of the day they are related to.
inline constexpr int morningAlarmSeconds = 9 * 60 * 60;
// The trigger, relative to the start of an all-day event, of the alarm at 09:00 `days` days
// before it: -P2DT15H for three days.
inline constexpr int aheadAlarmSeconds(int days) {
    return morningAlarmSeconds - days * 24 * 60 * 60;
}

// Properties of our own, which other calendars keep and ignore, for the events of a lunar
// item: the item they belong to, its calendar ("chinese") and its stored day (YYYYMMDD).
inline constexpr const char* itemProperty = "X-KELMO-ITEM";
inline constexpr const char* calendarProperty = "X-KELMO-CALENDAR";
inline constexpr const char* storedDayProperty = "X-KELMO-DAY";

} // namespace kelmo::ical
