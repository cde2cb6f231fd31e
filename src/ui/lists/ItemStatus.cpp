/*
 * Derives what an item row says under its title from the item, today and the calendar. itemStatus
 * picks the kind in order: completion wins over any date, then a next occurrence makes the item
 * dated, else it is undated; the elapsed-day count is added apart from the kind. The other helpers
 * turn kinds and day counts into the fixed phrases the row's labels show.
 */
#include "ui/lists/ItemStatus.h"

#include "model/DayLogic.h"
#include "model/lunar/LunarTexts.h"
#include "ui/calendar/Countdown.h"
#include "ui/calendar/DayTexts.h"

namespace kelmo::ui {

ItemStatus itemStatus(const DayItem& item, const Day& today, const Calendar& calendar) {
    ItemStatus status;
    if (item.isCompleted()) {
        status.kind = ItemStatus::Kind::completed;
    } else if (const std::optional<Day> next = DayLogic::nextOccurrence(item, today, calendar)) {
        status.kind = ItemStatus::Kind::dated;
        status.date = dottedDate(*next);
        const QString lunar = lunarDateText(item);
        if (!lunar.isEmpty()) {
            status.date = lunar + QLatin1Char(' ') + status.date;
            status.shortDate = lunar;
        }
        const qint64 days = DayLogic::days(*next, today, calendar);
        status.countdown = countdown(days);
        // A negative count is what marks the item overdue.
        status.overdue = days < 0;
    } else {
        status.kind = ItemStatus::Kind::undated;
    }
    // Checked whatever the kind, so a completed anniversary still counts its days.
    if (showsElapsedDays(item, today, calendar))
        status.elapsedDays = DayLogic::elapsed(item, today, calendar);
    return status;
}

bool showsElapsedDays(const DayItem& item, const Day& today, const Calendar& calendar) {
    if (item.kind != ItemKind::anniversary || !item.day)
        return false;
    // From a start day on or before today the count is never negative; a day the calendar
    // cannot place counts as 0 days, whichever side of today it lies.
    if (*item.day <= today)
        return true;
    // A start day after today counts only when elapsed gives a non-negative value; no value at all
    // reads as -1 and hides the line.
    return DayLogic::elapsed(item, today, calendar).value_or(-1) >= 0;
}

QString lunarDateText(const DayItem& item) {
    // Tasks never get a lunar text, even when stored with the Chinese calendar.
    if (item.kind == ItemKind::task || item.calendar != CalendarSystem::chinese || !item.day)
        return {};
    const std::optional<LunarDate> date = ChineseCalendar::fromGregorian(*item.day);
    // A day the Chinese calendar cannot convert gives an empty text, so the status shows the
    // Gregorian date alone.
    return date ? LunarTexts::recurringDateText(*date) : QString();
}

QString statusText(ItemStatus::Kind kind) {
    switch (kind) {
    case ItemStatus::Kind::completed:
        return QStringLiteral("已完成");
    case ItemStatus::Kind::undated:
        return QStringLiteral("未定日期");
    case ItemStatus::Kind::dated:
        // A dated status has no single text; the row shows its date and countdown instead, so an
        // empty string comes back.
        break;
    }
    return {};
}

QString elapsedText(qint64 days) {
    return QStringLiteral("已经 ") + QString::number(days) + QStringLiteral(" 天");
}

} // namespace kelmo::ui
