#pragma once

#include "state/AppState.h"
#include "storage/DayDocument.h"

#include <QString>
#include <QTimeZone>
#include <memory>

namespace kelmo::bench {

// A state loaded from a real data file holding `document`, written into `directory`, with a
// clock fixed at 08:00 on 2025-03-10 in `zone`, no environment or preferences, and a
// notification service that never answers (so nothing is scheduled while measuring).
std::unique_ptr<AppState> loadedState(const QString& directory, const DayDocument& document,
                                      const QTimeZone& zone);

// `count` open tasks of varied titles and notes, two in three with a day.
DayDocument openTasks(int count);

} // namespace kelmo::bench
