#pragma once

#include <QByteArray>
#include <QString>
#include <expected>
#include <functional>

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

// What replaceIfStill() did.
enum class Replacement {
    written,
    // Someone else put another file at the path (or made one where there was none) since
    // `basis` was taken: it is left there, and nothing was written.
    changedOutside,
};

// write(), only over the file `basis` describes (or, for a missing one, where there is still no
// file). Where the file system can exchange two names atomically, the new file is swapped in
// and what came out is checked, so that a file another program renames over the path at any
// moment is never lost: it is put back. Elsewhere the check comes just before the rename, and a
// replacement in between can still be lost; docs/ names those file systems.
std::expected<Replacement, QString> replaceIfStill(const QString& path, const QByteArray& bytes,
                                                   const FileIdentity& basis,
                                                   FileIdentity* written = nullptr);

// Runs with the final path just before the new file is renamed into place; none outside tests,
// where it plays another program that replaces the file at that moment.
void setBeforeRenameHook(std::function<void(const QString& path)> hook);

} // namespace kelmo::AtomicFile
