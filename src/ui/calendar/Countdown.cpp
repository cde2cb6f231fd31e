/*
 * Turns a signed distance in days into a short countdown phrase; the second overload gets the
 * distance from DayLogic::days first.
 */
#include "ui/calendar/Countdown.h"

#include "model/DayLogic.h"

namespace kelmo::ui {

QString countdown(qint64 days) {
    if (days == 0)
        return QStringLiteral("今天");
    if (days == 1)
        return QStringLiteral("明天");
    // The sign is dropped for the text: -3 gives "逾期 3 天".
    if (days < 0)
        return QStringLiteral("逾期 ") + QString::number(-days) + QStringLiteral(" 天");
    return QStringLiteral("还有 ") + QString::number(days) + QStringLiteral(" 天");
}

QString countdown(const Day& day, const Day& today, const Calendar& calendar) {
    return countdown(DayLogic::days(day, today, calendar));
}

} // namespace kelmo::ui
