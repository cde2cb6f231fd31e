#pragma once

#include <QDateTime>
#include <memory>

namespace kelmo {

// The present moment. Tests replace it to run at fixed dates.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

std::shared_ptr<Clock> systemClock();

} // namespace kelmo
