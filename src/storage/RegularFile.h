#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <optional>

namespace kelmo::RegularFile {

// Reads the whole file at `path` (links followed) when it is a regular file of at most
// `maxBytes`. Nothing when nothing is there (a dangling link counts as nothing). A folder, a
// named pipe, a device, a socket or a larger file is refused without a byte being read and
// without waiting: a pipe with no writer or a link to /dev/zero must never stall or exhaust
// the process. Failure gives the reason in Chinese, without the file's name.
std::expected<std::optional<QByteArray>, QString> read(const QString& path, qint64 maxBytes);

// The same checks, for a file that another reader will open: true when a regular file of at
// most `maxBytes` is there, false when nothing is.
std::expected<bool, QString> check(const QString& path, qint64 maxBytes);

} // namespace kelmo::RegularFile
