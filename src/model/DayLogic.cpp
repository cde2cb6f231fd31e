#include "model/DayLogic.h"

#include "model/lunar/ChineseCalendar.h"
#include "model/lunar/LunarRecurrence.h"
#include "model/repeat/RepeatOccurrence.h"

#include <QTextBoundaryFinder>
#include <utility>

namespace kelmo::DayLogic {

QString errorDescription(ValidationError error) {
    switch (error) {
    case ValidationError::emptyTitle:
        return QStringLiteral("标题不能为空");
    case ValidationError::titleTooLong:
        return QStringLiteral("标题不能超过 200 个字符");
    case ValidationError::noteTooLong:
        return QStringLiteral("备注不能超过 20000 个字符");
    case ValidationError::missingDate:
        return QStringLiteral("生日和纪念日必须有日期");
    case ValidationError::invalidDate:
        return QStringLiteral("日期无效");
    case ValidationError::missingRepeatDate:
        return QStringLiteral("重复的小事必须有日期");
    case ValidationError::invalidRepeat:
        return QStringLiteral("重复设置无效");
    }
    return {};
}

namespace {

bool isTrimmable(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 0x0009 && u <= 0x000D) || u == 0x0085)
        return true;
    switch (c.category()) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Whether `text` has more than `limit` user-perceived characters. A character is at least one
// UTF-16 unit, so text no longer than the limit needs no segmentation.
bool exceeds(QStringView text, qsizetype limit) {
    return text.size() > limit && characterCount(text) > limit;
}

// The part of `text` that trimmed() keeps, without copying it.
QStringView trimmedView(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

QString trimmed(QStringView text) {
    return trimmedView(text).toString();
}

qsizetype characterCount(QStringView text) {
    // Below U+0300 every code point is a cluster of its own, except CR LF which is one.
    bool simple = true;
    qsizetype crlf = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x0300) {
            simple = false;
            break;
        }
        if (u == u'\n' && i > 0 && text[i - 1] == u'\r')
            ++crlf;
    }
    if (simple)
        return text.size() - crlf;

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::expected<void, ValidationError> validate(const DayItem& item, const Calendar& calendar) {
    const QStringView title = trimmedView(item.title);
    if (title.isEmpty())
        return std::unexpected(ValidationError::emptyTitle);
    if (exceeds(title, maxTitleCharacters))
        return std::unexpected(ValidationError::titleTooLong);
    if (exceeds(item.note, maxNoteCharacters))
        return std::unexpected(ValidationError::noteTooLong);
    if (item.kind != ItemKind::task && !item.day)
        return std::unexpected(ValidationError::missingDate);
    if (item.day) {
        const std::optional<QDate> date = item.day->gregorianDate();
        if (!date || !calendar.contains(*date))
            return std::unexpected(ValidationError::invalidDate);
    }
    if (item.repeat) {
        if (item.kind == ItemKind::task && !item.day)
            return std::unexpected(ValidationError::missingRepeatDate);
        if (item.kind != ItemKind::task || !isValidRepeat(*item.repeat, item.calendar, calendar))
            return std::unexpected(ValidationError::invalidRepeat);
    }
    return {};
}

bool isValidRepeat(const RepeatRule& rule, CalendarSystem system, const Calendar& calendar) {
    const auto real = [&calendar](const Day& day) {
        const std::optional<QDate> date = day.gregorianDate();
        return date && calendar.contains(*date);
    };
    if (rule.every < 1 || rule.every > maxRepeatEvery || !real(rule.start))
        return false;
    if ((rule.weekdays & ~allWeekdays) != 0 ||
        (rule.weekdays != 0 && rule.unit != RepeatUnit::week))
        return false;
    if (rule.workdays && (rule.unit != RepeatUnit::day || rule.every != 1))
        return false;
    if (rule.until && (!real(*rule.until) || *rule.until < rule.start))
        return false;
    if (Repeat::isLunar(rule, system) && !ChineseCalendar::fromGregorian(rule.start))
        return false;
    return true;
}

namespace {

// Whether (year, 2, 29) is a real date. The Gregorian rule alone decides: no time zone skips
// that day, so no conversion to an instant is needed.
bool hasLeapDay(qint64 year) {
    return Day(year, 2, 29).gregorianDate().has_value();
}

qint64 recurringDay(qint64 year, qint64 month, qint64 day) {
    return (month == 2 && day == 29 && !hasLeapDay(year)) ? 28 : day;
}

} // namespace

std::optional<Day> nextOccurrence(const DayItem& item, const Day& from, const Calendar& calendar) {
    if (!item.day)
        return std::nullopt;
    const Day stored = *item.day;
    if (item.kind == ItemKind::task)
        return stored;
    if (item.calendar == CalendarSystem::chinese)
        return LunarRecurrence::nextOccurrence(stored, from);
    if (stored > from)
        return stored;

    const qint64 thisYear = recurringDay(from.year, stored.month, stored.day);
    if (std::pair(stored.month, thisYear) >= std::pair(from.month, from.day))
        return Day(from.year, stored.month, thisYear);
    if (from.year >= 9999)
        return std::nullopt;
    return Day(from.year + 1, stored.month, recurringDay(from.year + 1, stored.month, stored.day));
}

namespace detail {

std::optional<QDateTime> noon(const Day& day, const Calendar& calendar) {
    const std::optional<QDateTime> start = day.date(calendar);
    if (!start)
        return std::nullopt;
    return calendar.instant(calendar.dateOf(*start), QTime(12, 0));
}

} // namespace detail

qint64 days(const Day& to, const Day& from, const Calendar& calendar) {
    // Noon of each day as a local wall-clock time: the same instants as detail::noon, without
    // building date-time objects.
    const auto localNoon = [&calendar](const Day& day) -> std::optional<qint64> {
        const std::optional<QDate> date = day.gregorianDate();
        if (!date || !calendar.contains(*date))
            return std::nullopt;
        return calendar.localMSecs(*date, QTime(12, 0));
    };
    const std::optional<qint64> start = localNoon(from);
    if (!start)
        return 0;
    const std::optional<qint64> end = localNoon(to);
    if (!end)
        return 0;
    // Whole days, truncated towards zero: a day counts only once its time of day is reached
    // again, which matters only where a change of offset moved noon on one of the two days.
    constexpr qint64 mSecsPerDay = 24 * 60 * 60 * 1000;
    return (*end - *start) / mSecsPerDay;
}

std::optional<qint64> elapsed(const DayItem& item, const Day& to, const Calendar& calendar) {
    if (!item.day)
        return std::nullopt;
    return days(to, *item.day, calendar);
}

} // namespace kelmo::DayLogic
