#pragma once

#include <QByteArray>
#include <QString>
#include <expected>

namespace kelmo {
class FileIdentity;
}

namespace kelmo::AtomicFile {

// Replaces the file at `path` with `bytes` so that the path holds either the old content or the
// whole new content, also after a crash or a power cut: a synced temporary file renamed over the
// old one, then the directory synced. A symbolic link at the path is kept and its target
// replaced; the old file's permission bits are kept, and a new file is readable and writable by
// its owner only, whatever the umask. The containing directory must exist.
//
// Failure gives the reason in Chinese, without the file's name (the caller says which file it
// was), and leaves the old file as it was. On success `written`, when given, receives the
// identity of the new file, describing `bytes`.
std::expected<void, QString> write(const QString& path, const QByteArray& bytes,
                                   FileIdentity* written = nullptr);

} // namespace kelmo::AtomicFile
