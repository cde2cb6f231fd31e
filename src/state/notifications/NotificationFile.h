#pragma once

#include "state/notifications/NotificationRecord.h"

#include <QString>
#include <expected>
#include <optional>

namespace kelmo {

// The file "notifications.json" in the service's state directory.
class NotificationFile {
public:
    struct Loaded {
        NotificationRecord record;
        // Where a damaged or unreadable file was moved, so that it is kept but no longer read.
        std::optional<QString> setAsidePath;
        // What was wrong with such a file, as a sentence for the user.
        std::optional<QString> problem;
    };

    explicit NotificationFile(const QString& stateDirectory);

    const QString& path() const { return m_path; }

    // A missing file gives the empty record; so does a damaged or unreadable one, which is
    // moved aside as "notifications.json.damaged-<UTC time>". Whatever is there, this never
    // waits on it (a named pipe) nor reads more than a sane size (a link to a device).
    Loaded load() const;
    // Replaces the file atomically, creating its folder (owner-only) when it is missing; on
    // failure, a Chinese sentence that names the file.
    std::expected<void, QString> save(const NotificationRecord& record) const;

private:
    std::optional<QString> setAside() const;

    QString m_path;
};

} // namespace kelmo
