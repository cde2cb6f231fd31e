#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/DayItem.h"
#include "state/NotificationCenter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kelmo::ReminderPlan {

// "日程提醒", "今天有人过生日", "今天是个特别的日子".
QString title(ItemKind kind);
// The title of a reminder `days` ahead: the count, then the kind ("3 天后：生日").
QString aheadTitle(ItemKind kind, int days);

// Whether the item asks for a reminder at all: open, `remind` set, with a day.
bool wantsReminder(const DayItem& item);

// The identifier of the reminder `days` ahead of the item's occurrence: the item's identifier,
// "#ahead-" and the count, so that withdrawing the item's identifier withdraws it too
// (isNamedBy).
QString aheadIdentifier(const QString& itemIdentifier, int days);

// The requests for the item, each at 09:00 local time, in this order: one on its next
// occurrence from `today`, and, with a lead time, one that many days before the first
// occurrence that is at least that far off. A request whose moment cannot be formed in
// `calendar` or is not later than `now` is left out; the others stay.
QList<NotificationRequest> requests(const DayItem& item, const Day& today, const QDateTime& now,
                                    const Calendar& calendar);

} // namespace kelmo::ReminderPlan
