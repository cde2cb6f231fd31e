#include "storage/PrivateFolder.h"

#include "storage/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace kelmo::PrivateFolder {

namespace {

enum class Found { folder, missing, other };

Found look(const QByteArray& path, int& error) {
    struct stat info {};
    if (::stat(path.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? Found::folder : Found::other;
    error = errno;
    return error == ENOENT ? Found::missing : Found::other;
}

} // namespace

std::expected<void, QString> make(const QString& path) {
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // Each prefix of the path, from the root down; the existing ones are only looked at.
    qsizetype end = 0;
    while (end < absolute.size()) {
        end = absolute.indexOf(QLatin1Char('/'), end + 1);
        if (end < 0)
            end = absolute.size();
        const QByteArray prefix = QFile::encodeName(absolute.left(end));
        int error = 0;
        switch (look(prefix, error)) {
        case Found::folder:
            continue;
        case Found::other:
            return std::unexpected(error != 0 ? systemErrorText(error)
                                              : QStringLiteral("路径中有一级不是文件夹"));
        case Found::missing:
            break;
        }
        // mkdir only ever removes bits from the mode it is given, so the folder is never more
        // open than this, not even for the moment before the chmod below.
        if (::mkdir(prefix.constData(), S_IRWXU) != 0) {
            error = errno;
            // Made by someone else meanwhile: fine if it is a folder.
            if (error == EEXIST && look(prefix, error) == Found::folder)
                continue;
            return std::unexpected(systemErrorText(error));
        }
        // A umask that takes the owner's own bits would leave a folder nobody can use.
        ::chmod(prefix.constData(), S_IRWXU);
    }
    return {};
}

} // namespace kelmo::PrivateFolder
