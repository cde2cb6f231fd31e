#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace kelmo::testing {

// Every name in `directory`, hidden ones included, but for the lock file its holder leaves on
// purpose: what a failed write may have left behind.
QStringList entries(const QString& directory);
// The permission bits of `path` (with set-id and sticky bits), or mode_t(-1) if it cannot be
// examined.
mode_t modeOf(const QString& path);

} // namespace kelmo::testing
