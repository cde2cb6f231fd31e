#pragma once

#include <QIcon>

namespace kelmo {

// The application's icon: the installed theme icon, else the sun symbol in the accent colour.
QIcon appIcon();

} // namespace kelmo
