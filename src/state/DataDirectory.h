#pragma once

#include "state/Environment.h"

#include <QString>

namespace kelmo {

// KELMO_DATA_DIR when it is set, even to an empty text, resolved against the working
// directory; otherwise `fallback`.
QString resolveDataDirectory(const Environment& environment, const QString& fallback);

} // namespace kelmo
