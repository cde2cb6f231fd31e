#include "storage/AtomicFile.h"

#include "storage/FileIdentity.h"
#include "storage/SystemErrorText.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo::AtomicFile {

namespace {

// Where the bytes really land: the end of a chain of symbolic links, as QSaveFile resolves it.
QString finalPath(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// The rename is durable only once the directory entry itself reaches the disk. Best effort:
// the new content is already in place, so a failure here must not be reported as a failed
// save (the caller would then believe the old content is still there).
void syncDirectory(const QString& directory) {
    const int fd =
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    while (::fsync(fd) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

// QSaveFile copies the old file's permissions as QFileDevice::Permissions, where the write
// access that root always has counts as the owner's: a read-only file saved by root would come
// back writable. The exact bits are copied instead, but for write access of the group and
// others: no file is written that another account may change. A new file gets the owner's bits
// only: the umask could leave the user's dates readable, or even writable, by everyone.
void setMode(const QString& oldFile, int handle) {
    if (handle < 0)
        return;
    struct stat info {};
    const bool existed = ::stat(QFile::encodeName(oldFile).constData(), &info) == 0;
    ::fchmod(handle,
             existed ? info.st_mode & 07777 & ~mode_t(S_IWGRP | S_IWOTH) : S_IRUSR | S_IWUSR);
}

} // namespace

std::expected<void, QString> write(const QString& path, const QByteArray& bytes,
                                   FileIdentity* written) {
    // Qt's own descriptions of these failures are English; name the common ones first.
    const QString target = finalPath(path);
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir())
        return std::unexpected(QStringLiteral("这个位置是一个文件夹"));
    if (targetInfo.exists() && ::access(QFile::encodeName(target).constData(), W_OK) != 0) {
        const int error = errno;
        return std::unexpected(error == EACCES ? QStringLiteral("文件是只读的")
                                               : systemErrorText(error));
    }
    if (::access(QFile::encodeName(targetInfo.absolutePath()).constData(), W_OK) != 0) {
        const int error = errno;
        return std::unexpected(error == EACCES ? QStringLiteral("没有在这个文件夹中写入的权限")
                                               : systemErrorText(error));
    }
    QSaveFile file(path);
    // Unbuffered: every write reaches the file at once, so its count tells whether the disk
    // took all of it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return std::unexpected(file.errorString());
    setMode(target, file.handle());

    constexpr qint64 chunk = 1 << 20;
    for (qint64 offset = 0; offset < bytes.size(); offset += chunk) {
        const qint64 length = std::min(chunk, bytes.size() - offset);
        const qint64 written = file.write(bytes.constData() + offset, length);
        if (written != length) {
            // A short count without an error is what a full disk gives; committing would leave
            // a truncated file in place of the old one.
            const QString reason = written < 0 || file.error() != QFileDevice::NoError
                                       ? file.errorString()
                                       : QStringLiteral("只写入了一部分，磁盘空间可能不足");
            file.cancelWriting();
            return std::unexpected(reason);
        }
    }
    // Taken from the new file itself before it is renamed into place (the rename keeps inode
    // and modification time), so that a replacement by someone else right after the rename
    // cannot be mistaken for this write.
    const FileIdentity identity = FileIdentity::ofHandle(file.handle()).describing(bytes);
    // commit() syncs the temporary file before it renames it over the old one.
    if (!file.commit())
        return std::unexpected(file.errorString());
    if (written)
        *written = identity;

    syncDirectory(targetInfo.absolutePath());
    return {};
}

} // namespace kelmo::AtomicFile
