#include "state/notifications/TriggerMoment.h"

#include <algorithm>

namespace kelmo {

namespace {

constexpr qint64 secondsPerDay = 24 * 60 * 60;

std::optional<QDateTime> wallClockMoment(const TriggerComponents& c) {
    if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31)
        return std::nullopt;
    const QDate date(int(c.year), int(c.month), int(c.day));
    const QTime time(c.hour, c.minute);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace

std::optional<QDateTime> triggerMoment(const TriggerComponents& components, const QTimeZone& zone) {
    const auto wall = wallClockMoment(components);
    if (!wall)
        return std::nullopt;
    if (!zone.isValid()) {
        const QDateTime local(wall->date(), wall->time(), Qt::LocalTime);
        return local.isValid() ? std::optional(local) : std::nullopt;
    }

    // The offsets in force a day either side cover every reading of the wall-clock time; Qt
    // alone would pick the later of two readings and give nothing inside a gap.
    const int before = zone.offsetFromUtc(wall->addSecs(-secondsPerDay));
    const int after = zone.offsetFromUtc(wall->addSecs(secondsPerDay));
    std::optional<QDateTime> first;
    for (const int offset : {before, after}) {
        const QDateTime candidate = wall->addSecs(-offset);
        if (zone.offsetFromUtc(candidate) != offset)
            continue;
        if (!first || candidate < *first)
            first = candidate;
    }
    if (first)
        return first->toTimeZone(zone);

    // Skipped: the gap began at the transition at or just before the reading with the old
    // offset (the second added makes a reading right at the transition count).
    const auto transition = zone.previousTransition(wall->addSecs(-before + 1));
    if (!transition.atUtc.isValid())
        return std::nullopt;
    return transition.atUtc.toTimeZone(zone);
}

} // namespace kelmo
