#pragma once

#include "model/Calendar.h"
#include "model/Day.h"

#include <QString>

namespace kelmo::ui {

// "今天", "明天", "还有 N 天" or "逾期 N 天" for a distance in days from today.
QString countdown(qint64 days);
// The countdown phrase of `day` seen from `today`.
QString countdown(const Day& day, const Day& today, const Calendar& calendar);

} // namespace kelmo::ui
