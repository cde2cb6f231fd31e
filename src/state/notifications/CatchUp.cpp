/*
 * Decides how requests that came due late are shown, and builds the one notification that stands
 * for several. `sort()` reads each request's moment in the given zone. A moment that cannot be
 * read or is too old goes to `dropped`, today's go to `alone` unless there are too many, and
 * earlier days' go to `together`. `summary()` orders its requests by their written trigger fields
 * and lists the first few, each with a day label.
 */
#include "state/notifications/CatchUp.h"

#include "state/notifications/TriggerMoment.h"

#include <QLocale>
#include <algorithm>

namespace kelmo::CatchUp {

namespace {

// At most this many requests get a line of their own in a summary body; the rest are counted in
// one closing line.
constexpr qsizetype mostLines = 5;

// A year outside 1..9999 gives a null date, which `dayText` shows as "此前". An impossible month or
// day also gives an invalid `QDate`.
QDate dateOf(const TriggerComponents& trigger) {
    if (trigger.year < 1 || trigger.year > 9999)
        return {};
    return QDate(int(trigger.year), int(trigger.month), int(trigger.day));
}

// A date in today's year shows month and day only; a date in another year also shows the year.
QString dayText(const QDate& date, const QDate& today) {
    if (date == today)
        return QStringLiteral("今天");
    if (!date.isValid())
        return QStringLiteral("此前");
    return date.year() == today.year()
               ? QStringLiteral("%1月%2日").arg(date.month()).arg(date.day())
               : QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

// Compares the written fields only, with no zone, so a summary lists requests by the time as
// entered; ties keep their order because `summary()` uses `stable_sort`.
bool earlier(const TriggerComponents& a, const TriggerComponents& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute) <
           std::tie(b.year, b.month, b.day, b.hour, b.minute);
}

} // namespace

Sorted sort(const QList<NotificationRequest>& due, const QDateTime& now, const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    Sorted sorted;
    QList<NotificationRequest> todays;
    for (const NotificationRequest& request : due) {
        const auto moment = triggerMoment(request.trigger, zone);
        // `secsTo(now)` is positive for past moments. A moment exactly seven days back is kept,
        // one a second older is dropped, and a future moment is never dropped.
        if (!moment || moment->secsTo(now) > longestDelaySeconds)
            sorted.dropped << request;
        else if (moment->toTimeZone(zone).date() == today)
            todays << request;
        else
            sorted.together << request;
    }
    // With `mostShownAlone` at 3, four of today's requests all join the summary, alongside any
    // earlier days', rather than three going alone and one being summarised.
    if (todays.size() > mostShownAlone)
        sorted.together << todays;
    else
        sorted.alone = todays;
    return sorted;
}

NotificationRequest summary(const QList<NotificationRequest>& requests, const QDateTime& now,
                            const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    QList<NotificationRequest> byDate = requests;
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const auto& a, const auto& b) { return earlier(a.trigger, b.trigger); });
    // Compares each trigger's written date with today in `zone`; this alone chooses between the
    // "今天有" title and the "错过了" title.
    const bool allToday = std::all_of(byDate.begin(), byDate.end(), [&](const auto& request) {
        return dateOf(request.trigger) == today;
    });

    NotificationRequest summary;
    summary.title = allToday ? QStringLiteral("今天有 %1 条提醒").arg(byDate.size())
                             : QStringLiteral("错过了 %1 条提醒").arg(byDate.size());
    QStringList lines;
    for (const NotificationRequest& request : byDate.first(std::min(mostLines, byDate.size())))
        lines << QStringLiteral("%1的提醒：%2")
                     .arg(dayText(dateOf(request.trigger), today), request.body);
    // Seven requests, for example, give five listed lines and then "还有 2 条".
    if (byDate.size() > mostLines)
        lines << QStringLiteral("还有 %1 条").arg(byDate.size() - mostLines);
    summary.body = lines.join(QLatin1Char('\n'));
    // The summary plays a sound if any request it stands for asks for one.
    summary.defaultSound = std::any_of(byDate.begin(), byDate.end(),
                                       [](const auto& request) { return request.defaultSound; });
    return summary;
}

} // namespace kelmo::CatchUp
