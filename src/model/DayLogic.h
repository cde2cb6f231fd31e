#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <expected>
#include <optional>

namespace kelmo::DayLogic {

enum class ValidationError {
    emptyTitle,
    titleTooLong,
    noteTooLong,
    missingDate,
    invalidDate,
    missingRepeatDate,
    invalidRepeat,
};

QString errorDescription(ValidationError error);

inline constexpr qsizetype maxTitleCharacters = 200;
inline constexpr qsizetype maxNoteCharacters = 20000;

// Whether `item` may be stored; the first failing rule wins.
std::expected<void, ValidationError> validate(const DayItem& item, const Calendar& calendar);

// Leading and trailing white space and line breaks removed (Zs, Zl, Zp, U+0009 to U+000D,
// U+0085); inner white space stays.
QString trimmed(QStringView text);
// User-perceived characters: extended grapheme clusters.
qsizetype characterCount(QStringView text);

// Whether a repeat rule may be stored: a unit, every 1 to 999, a real start, weekdays only
// with "week", working days only with "day" and every 1, an `until` not before the start, and
// with the Chinese calendar a start the lunar table covers.
bool isValidRepeat(const RepeatRule& rule, CalendarSystem system, const Calendar& calendar);

// The next date on which the item falls, on or after `from`: a task's own day; a birthday or an
// anniversary on its month and day of the Gregorian or, when it is lunar, the Chinese calendar,
// never before its own day.
std::optional<Day> nextOccurrence(const DayItem& item, const Day& from, const Calendar& calendar);

// Whole days from `from` to `to`, noon to noon; 0 when either is not a real date.
qint64 days(const Day& to, const Day& from, const Calendar& calendar);

// Days from the item's day to `to`; nothing without a day.
std::optional<qint64> elapsed(const DayItem& item, const Day& to, const Calendar& calendar);

namespace detail {
// 12:00:00 on `day`, or the next existing time after it.
std::optional<QDateTime> noon(const Day& day, const Calendar& calendar);
} // namespace detail

} // namespace kelmo::DayLogic
