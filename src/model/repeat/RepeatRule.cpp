/*
 * Converts repeat units to and from their stored words, and gives the weekdays a weekly rule falls
 * on, using the start's weekday when the rule names none.
 */
#include "model/repeat/RepeatRule.h"

namespace kelmo {

QString rawValue(RepeatUnit unit) {
    switch (unit) {
    case RepeatUnit::day:
        return QStringLiteral("day");
    case RepeatUnit::week:
        return QStringLiteral("week");
    case RepeatUnit::month:
        return QStringLiteral("month");
    case RepeatUnit::year:
        return QStringLiteral("year");
    }
    return {};
}

// Compares the text with each unit's word in turn, so only an exact, case-sensitive match gives a
// unit.
std::optional<RepeatUnit> repeatUnitFromRawValue(QStringView text) {
    for (RepeatUnit unit :
         {RepeatUnit::day, RepeatUnit::week, RepeatUnit::month, RepeatUnit::year}) {
        if (text == rawValue(unit))
            return unit;
    }
    return std::nullopt;
}

quint8 effectiveWeekdays(const RepeatRule& rule) {
    if (rule.weekdays != 0)
        return rule.weekdays;
    const std::optional<QDate> start = rule.start.gregorianDate();
    // A start with no Gregorian date gives 0; a Wednesday start (dayOfWeek 3) gives bit 2, that is
    // 0x04.
    return start ? weekdayBit(start->dayOfWeek()) : 0;
}

} // namespace kelmo
