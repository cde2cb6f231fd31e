#pragma once

#include "state/NotificationCenter.h"

#include <QDateTime>
#include <QTimeZone>
#include <optional>

namespace kelmo {

// The instant at which a one-shot trigger fires when its components are read as a wall-clock
// time in `zone`. A time skipped by a zone change fires at the first instant after the gap; a
// time that happens twice fires at its first occurrence. Nothing when the components do not
// form a date and a time of day.
std::optional<QDateTime> triggerMoment(const TriggerComponents& components, const QTimeZone& zone);

} // namespace kelmo
