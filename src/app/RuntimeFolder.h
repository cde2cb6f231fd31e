#pragma once

#include "state/Environment.h"

#include <QString>
#include <QStringList>

namespace kelmo {

// Folders for the running instance's lock and socket that no other user can write into, best
// first: $XDG_RUNTIME_DIR, or without it the login manager's /run/user/<uid> (starts through
// su, ssh, cron or sudo often lack the variable), then the application's folder in the user's
// cache directory. Each must be a folder owned by this user that neither group nor others may
// write and that this process can write into, with room for a socket name of `nameLength`
// bytes. The cache folder is created (owner-only) when no other folder will do. The first is
// where an instance lives; a later start looks in all of them, since the variable may differ
// from one start to another (an instance that started while its folder was missing lives in
// the cache folder).
QStringList runtimeFolders(const Environment& environment, qsizetype nameLength);

// Whether `path` is a folder owned by this user that neither group nor others may write, and
// that this process can write into.
bool isPrivateFolder(const QString& path);

} // namespace kelmo
