#include "state/ReminderPlan.h"

#include "model/DayLogic.h"

#include <QTime>

namespace kelmo::ReminderPlan {

namespace {
constexpr int reminderHour = 9;
constexpr int reminderMinute = 0;
const QString aheadMark = QStringLiteral("#ahead-");

// 09:00 on `day` in `calendar`, when that moment can be formed and is later than `now`.
std::optional<QDate> reminderDate(const Day& day, const QDateTime& now, const Calendar& calendar) {
    const std::optional<QDateTime> start = day.date(calendar);
    if (!start)
        return std::nullopt;
    const QDate date = calendar.dateOf(*start);
    const std::optional<QDateTime> moment =
        calendar.instant(date, QTime(reminderHour, reminderMinute));
    if (!moment || *moment <= now)
        return std::nullopt;
    return date;
}

NotificationRequest makeRequest(QString identifier, QString title, const DayItem& item,
                                const QString& itemIdentifier, const QDate& date) {
    NotificationRequest request;
    request.identifier = std::move(identifier);
    request.title = std::move(title);
    request.body = item.title;
    request.defaultSound = true;
    request.userInfo = {{QStringLiteral("itemID"), itemIdentifier}};
    request.trigger = {date.year(), date.month(), date.day(), reminderHour, reminderMinute};
    request.repeats = false;
    return request;
}

// The day `days` after (or, negative, before) `day`, when both are real dates.
std::optional<Day> shifted(const Day& day, int days) {
    const std::optional<QDate> date = day.gregorianDate();
    if (!date)
        return std::nullopt;
    const QDate moved = date->addDays(days);
    if (!moved.isValid() || moved.year() < 1 || moved.year() > 9999)
        return std::nullopt;
    return Day(moved.year(), moved.month(), moved.day());
}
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

QString aheadTitle(ItemKind kind, int days) {
    return QStringLiteral("%1 天后：%2").arg(days).arg(kelmo::title(kind));
}

bool wantsReminder(const DayItem& item) {
    return !item.isCompleted() && item.remind && item.day.has_value();
}

QString aheadIdentifier(const QString& itemIdentifier, int days) {
    return itemIdentifier + aheadMark + QString::number(days);
}

QList<NotificationRequest> requests(const DayItem& item, const Day& today, const QDateTime& now,
                                    const Calendar& calendar) {
    QList<NotificationRequest> planned;
    const QString id = uuidText(item.id);

    if (const std::optional<Day> occurrence = DayLogic::nextOccurrence(item, today, calendar))
        if (const auto date = reminderDate(*occurrence, now, calendar))
            planned.append(makeRequest(id, ReminderPlan::title(item.kind), item, id, *date));

    // The first occurrence at least `ahead` days off, counted back: an occurrence closer than
    // that has had its reminder ahead already (or was too close for one), so the next one is
    // planned instead. Counting back from the occurrence itself also serves items whose
    // occurrences do not fall on the same date every year.
    if (const int ahead = effectiveRemindAhead(item); ahead > 0) {
        const std::optional<Day> from = shifted(today, ahead);
        const std::optional<Day> occurrence =
            from ? DayLogic::nextOccurrence(item, *from, calendar) : std::nullopt;
        const std::optional<Day> day = occurrence ? shifted(*occurrence, -ahead) : std::nullopt;
        if (day)
            if (const auto date = reminderDate(*day, now, calendar))
                planned.append(makeRequest(aheadIdentifier(id, ahead), aheadTitle(item.kind, ahead),
                                           item, id, *date));
    }
    return planned;
}

} // namespace kelmo::ReminderPlan
