#pragma once

#include "model/Calendar.h"

#include <QDateTime>
#include <memory>

namespace kelmo {

// The present moment and the calendar (time zone) it is read in. Tests replace it to run at
// fixed dates in a fixed zone.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Asked at every use, so that a change of the system zone is seen by the next one.
    virtual Calendar calendar() const = 0;
};

std::shared_ptr<Clock> systemClock();

} // namespace kelmo
