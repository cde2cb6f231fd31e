/*
 * Gives the real clock: each now() reads the current UTC time, and each calendar() asks
 * Calendar::current() afresh.
 */
#include "state/Clock.h"

namespace kelmo {

namespace {
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    Calendar calendar() const override { return Calendar::current(); }
};
} // namespace

std::shared_ptr<Clock> systemClock() {
    return std::make_shared<SystemClock>();
}

} // namespace kelmo
