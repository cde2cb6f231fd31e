#pragma once

#include <QString>
#include <expected>

namespace kelmo::PrivateFolder {

// Creates the folder at `path` with every missing parent, each one readable, writable and
// searchable by its owner only, whatever the umask (as the base-directory rules ask of the
// folders an application creates for its user). Folders that already exist keep their modes.
// Failure gives the reason in Chinese, without the folder's name.
std::expected<void, QString> make(const QString& path);

} // namespace kelmo::PrivateFolder
