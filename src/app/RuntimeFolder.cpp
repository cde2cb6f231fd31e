/*
 * Picks the folders where a running instance keeps its lock and socket, best first. The runtime
 * folder comes from XDG_RUNTIME_DIR or /run/user/<uid>, and is kept only if it is private and
 * leaves room for the socket name. The cache folder follows it when it is already private, and is
 * created only when nothing else qualified.
 */
#include "app/RuntimeFolder.h"

#include "state/UserFolders.h"
#include "storage/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelmo {

bool isPrivateFolder(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    // stat gives the folder's type, owner and mode; access adds whether this process may create
    // entries (W_OK) and enter the folder (X_OK).
    return ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
           ::access(encoded.constData(), W_OK | X_OK) == 0;
}

QStringList runtimeFolders(const Environment& environment, qsizetype nameLength) {
    // The folder, a '/' and the name must stay below sun_path's size, leaving a byte for the
    // terminating null: a 20-byte folder and a 10-byte name need 31 bytes.
    const auto fits = [nameLength](const QString& folder) {
        return QFile::encodeName(folder).size() + 1 + nameLength <
               qsizetype(sizeof(sockaddr_un::sun_path));
    };
    QStringList candidates;
    // A start that names its runtime folder keeps out of the login session's one: a sandbox
    // (a test, a container) must not reach the user's everyday instance.
    if (const auto variable = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        variable && QDir::isAbsolutePath(*variable))
        candidates << QDir::cleanPath(*variable);
    else
        candidates << QStringLiteral("/run/user/%1").arg(::getuid());
    const QString cache = defaultCacheDirectory(environment);
    QStringList usable;
    for (const QString& candidate : std::as_const(candidates)) {
        if (fits(candidate) && isPrivateFolder(candidate) && !usable.contains(candidate))
            usable << candidate;
    }
    // The cache folder is checked again after being made, so it passes the same test as any other
    // folder.
    if (fits(cache) && !usable.contains(cache) &&
        (isPrivateFolder(cache) ||
         (usable.isEmpty() && PrivateFolder::make(cache) && isPrivateFolder(cache))))
        usable << cache;
    return usable;
}

} // namespace kelmo
