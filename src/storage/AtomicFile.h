#pragma once

#include <QByteArray>
#include <QString>
#include <expected>

namespace kelmo::AtomicFile {

// Replaces the file at `path` with `bytes` so that the path holds either the old content or the
// whole new content. A symbolic link at the path is kept and its target replaced; the old
// file's permission bits are kept. The containing directory must exist. Failure gives a
// description for the user and leaves the old file as it was.
std::expected<void, QString> write(const QString& path, const QByteArray& bytes);

} // namespace kelmo::AtomicFile
