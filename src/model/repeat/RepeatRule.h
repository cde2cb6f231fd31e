#pragma once

#include "model/Day.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace kelmo {

// The step of a repeating task.
enum class RepeatUnit { day, week, month, year };

// "day", "week", "month", "year".
QString rawValue(RepeatUnit unit);
std::optional<RepeatUnit> repeatUnitFromRawValue(QStringView text);

// How a task comes back. The series is anchored on `start`, its first occurrence: a monthly
// series started on the 31st falls on the last day of shorter months and on the 31st again in
// the next long one. With the item's Chinese calendar, "month" and "year" count lunar months
// and years.
struct RepeatRule {
    RepeatUnit unit = RepeatUnit::week;
    // Every N units; 1 to 999 (see isValid). Wider so that a file's wrong value can be held
    // and refused by validation rather than cut.
    qint64 every = 1;
    Day start;
    // Days of the week for "week": bit n - 1 for weekday n, 1 being Monday; 0 means the
    // weekday of `start`.
    quint8 weekdays = 0;
    // Working days only, for "day" with every 1.
    bool workdays = false;
    // No occurrence after it.
    std::optional<Day> until;

    friend bool operator==(const RepeatRule&, const RepeatRule&) = default;
};

inline constexpr qint64 maxRepeatEvery = 999;
inline constexpr quint8 allWeekdays = 0x7F;

inline constexpr quint8 weekdayBit(int weekday) {
    return quint8(1u << (weekday - 1));
}

// The weekdays a weekly rule falls on: its own, or the weekday of its start.
quint8 effectiveWeekdays(const RepeatRule& rule);

} // namespace kelmo
