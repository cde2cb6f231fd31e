#pragma once

#include "model/Day.h"
#include "model/DayLogic.h"

#include <optional>

// Readable values in failure messages of QCOMPARE; found by argument-dependent lookup.
namespace kelmo {
char* toString(const Day& day);
char* toString(const std::optional<Day>& day);
} // namespace kelmo

namespace kelmo::DayLogic {
char* toString(ValidationError error);
} // namespace kelmo::DayLogic

namespace kelmo::testing {

// Fixed zones so that results do not depend on the machine.
Calendar zone(const char* ianaId);
inline Calendar utc() {
    return zone("UTC");
}
inline Calendar newYork() {
    return zone("America/New_York");
}

} // namespace kelmo::testing
