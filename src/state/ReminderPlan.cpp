#include "state/ReminderPlan.h"

#include "model/DayLogic.h"

#include <QTime>

namespace kelmo::ReminderPlan {

namespace {
constexpr int kReminderHour = 9;
constexpr int kReminderMinute = 0;
} // namespace

QString title(ItemKind kind) {
    switch (kind) {
    case ItemKind::task:
        return QStringLiteral("日程提醒");
    case ItemKind::birthday:
        return QStringLiteral("今天有人过生日");
    case ItemKind::anniversary:
        return QStringLiteral("今天是个特别的日子");
    }
    return {};
}

bool wantsReminder(const DayItem& item) {
    return !item.isCompleted() && item.remind && item.day.has_value();
}

std::optional<NotificationRequest> request(const DayItem& item, const Day& today,
                                           const QDateTime& now, const Calendar& calendar) {
    const std::optional<Day> occurrence = DayLogic::nextOccurrence(item, today, calendar);
    if (!occurrence)
        return std::nullopt;
    const std::optional<QDateTime> start = occurrence->date(calendar);
    if (!start)
        return std::nullopt;
    const QDate date = calendar.dateOf(*start);
    const std::optional<QDateTime> moment =
        calendar.instant(date, QTime(kReminderHour, kReminderMinute));
    if (!moment || *moment <= now)
        return std::nullopt;

    const QString id = uuidText(item.id);
    NotificationRequest request;
    request.identifier = id;
    request.title = ReminderPlan::title(item.kind);
    request.body = item.title;
    request.defaultSound = true;
    request.userInfo = {{QStringLiteral("itemID"), id}};
    request.trigger = {date.year(), date.month(), date.day(), kReminderHour, kReminderMinute};
    request.repeats = false;
    return request;
}

} // namespace kelmo::ReminderPlan
