#pragma once

#include "model/Day.h"

namespace kelmo {

// Whether `day` is a working day: Monday to Friday.
bool isWorkingDay(const Day& day);

} // namespace kelmo
