#pragma once

#include "state/Environment.h"

#include <QString>

namespace kelmo {

// The user's home folder: HOME when it holds an absolute path, else the one the user database
// gives for this user (HOME is missing under some service managers and after `env -i`), else
// the root folder.
QString homeDirectory(const Environment& environment);

// The application's folders by the XDG base-directory rules, read from `environment`: the
// variable when it holds an absolute path (unset, empty or relative values are ignored), else
// the usual folder below the home folder; then the application identifier.
QString defaultDataDirectory(const Environment& environment);   // XDG_DATA_HOME, .local/share
QString defaultStateDirectory(const Environment& environment);  // XDG_STATE_HOME, .local/state
QString defaultConfigDirectory(const Environment& environment); // XDG_CONFIG_HOME, .config

// The same, read from the process environment.
QString defaultDataDirectory();
QString defaultStateDirectory();
QString defaultConfigDirectory();

} // namespace kelmo
