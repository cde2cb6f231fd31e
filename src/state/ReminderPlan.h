#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"
#include "state/NotificationCenter.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kelmo::ReminderPlan {

// "日程提醒", "今天有人过生日", "今天是个特别的日子".
QString title(ItemKind kind);

// Whether the item asks for a reminder at all: open, `remind` set, with a day.
bool wantsReminder(const DayItem& item);

// The request for 09:00 on the item's next occurrence from `today`, or nothing when that
// moment cannot be formed in `calendar` or is not later than `now`.
std::optional<NotificationRequest> request(const DayItem& item, const Day& today,
                                           const QDateTime& now, const Calendar& calendar);

} // namespace kelmo::ReminderPlan
