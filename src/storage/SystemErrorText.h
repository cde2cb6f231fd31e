#pragma once

#include <QString>

namespace kelmo {

// A Chinese description of an operating-system error number, for the failures a user can act
// on (full disk, permissions, read-only disk...); other numbers get the system's own text.
QString systemErrorText(int errorNumber);

} // namespace kelmo
