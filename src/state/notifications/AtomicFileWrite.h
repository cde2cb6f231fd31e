#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelmo {

// Replaces the file at `path` with `bytes` so that it holds either the old or the new contents
// after a crash or a power cut: a synced temporary file renamed over the old one, then the
// directory synced. Creates missing folders (owner-only, as the base-directory rules ask).
// Gives a Chinese description of the failure, or nothing on success.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace kelmo
