#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"

#include <QString>
#include <optional>

namespace kelmo::ui {

// What an item row says under its title, computed from the item and today's date.
struct ItemStatus {
    enum class Kind { completed, undated, dated };
    Kind kind = Kind::undated;
    // For a dated item: its next occurrence as "2025.03.08" (after its lunar date for a lunar
    // item: "农历八月十五 2026.09.25") and its countdown phrase.
    QString date;
    // What the date line says where the whole date does not fit beside the countdown: a lunar
    // item's lunar date alone, for half a Gregorian date would mislead; empty for other items.
    QString shortDate;
    QString countdown;
    bool overdue = false;
    // For an anniversary that has begun: the days since its start day.
    std::optional<qint64> elapsedDays;
};

ItemStatus itemStatus(const DayItem& item, const Day& today, const Calendar& calendar);

// Whether an item's row says how many days it has run: an anniversary from its start day on.
// Cheap for the items of a whole list: only a start day after today asks the calendar.
bool showsElapsedDays(const DayItem& item, const Day& today, const Calendar& calendar);

// "农历八月十五" for a birthday or an anniversary that recurs by the lunar calendar; empty for
// any other item.
QString lunarDateText(const DayItem& item);

// "已完成" or "未定日期" for the two single-text statuses.
QString statusText(ItemStatus::Kind kind);
// "已经 N 天".
QString elapsedText(qint64 days);

} // namespace kelmo::ui
