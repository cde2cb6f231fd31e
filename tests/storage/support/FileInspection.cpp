/*
 * Helpers for storage tests that list what a write left in a folder, leaving out the lock file,
 * and read a path's permission bits through stat.
 */
#include "support/FileInspection.h"

#include "storage/DataFolderLock.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace kelmo::testing {

QStringList entries(const QString& directory) {
    QStringList found = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot);
    // Left in the folder on purpose by whoever held it.
    found.removeAll(QString::fromLatin1(DataFolderLock::fileName));
    return found;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    // Masks off the file type, so a regular file with mode 0100600 gives 0600.
    return info.st_mode & 07777;
}

} // namespace kelmo::testing
