#pragma once

#include "state/NotificationCenter.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

namespace kelmo::CatchUp {

// A request whose moment lies further back than this is not shown at all: after a week away,
// or a clock that was wrong for a while, a flood of old news helps nobody.
constexpr qint64 longestDelaySeconds = 7 * 24 * 60 * 60;
// More of today's requests than this, coming due at one time, are shown as one notification.
constexpr qsizetype mostShownAlone = 3;

struct Sorted {
    // Shown as they are: due today, and few enough.
    QList<NotificationRequest> alone;
    // Shown together as one notification that says how many (see summary()).
    QList<NotificationRequest> together;
    // Too old to show.
    QList<NotificationRequest> dropped;
};

// Sorts requests whose moment has come, as read at `now` in `zone`. A request of an earlier
// day never shows its own title, which speaks of "今天" (today): it is shown in the summary,
// with its date.
Sorted sort(const QList<NotificationRequest>& due, const QDateTime& now, const QTimeZone& zone);

// One request that stands for `requests`: says how many there are and lists the first few by
// date and body. It has no identifier and no item of its own.
NotificationRequest summary(const QList<NotificationRequest>& requests, const QDateTime& now,
                            const QTimeZone& zone);

} // namespace kelmo::CatchUp
