#include "state/DataDirectory.h"

#include <QDir>

namespace kelmo {

QString resolveDataDirectory(const Environment& environment, const QString& fallback) {
    const std::optional<QString> value = environment.value(QStringLiteral("KELMO_DATA_DIR"));
    if (!value)
        return fallback;
    // Resolved once, so that the folder the settings window opens is the one being written
    // even if the working directory changes later; an empty value names the working directory.
    return QDir::cleanPath(QDir::current().absoluteFilePath(*value));
}

} // namespace kelmo
