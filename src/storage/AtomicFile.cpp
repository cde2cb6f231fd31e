#include "storage/AtomicFile.h"

#include "storage/FileIdentity.h"
#include "storage/SystemErrorText.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace kelmo::AtomicFile {

namespace {

std::mutex g_hookMutex;
std::function<void(const QString&)> g_beforeRename;

// Called through the system call itself: the C library's wrapper is younger than some of the
// systems this runs on.
int renameWith(const QByteArray& from, const QByteArray& to, unsigned flags) {
    return int(
        ::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), flags));
}

// The file system (or the kernel) cannot exchange or refuse to replace: FAT, exFAT, NFS, SMB
// and many FUSE file systems answer so.
bool lacksRenameFlags(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Where the bytes really land: the end of a chain of symbolic links.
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

// The exact permission bits of the old file are kept (Qt's permission flags would count the
// write access that root always has as the owner's, and a read-only file saved by root would
// come back writable), but for write access of the group and others: no file is written that
// another account may change. A new file gets the owner's bits only: the umask could leave the
// user's dates readable, or even writable, by everyone.
void setMode(const QString& oldFile, int handle) {
    struct stat info {};
    const bool existed = ::stat(QFile::encodeName(oldFile).constData(), &info) == 0;
    ::fchmod(handle,
             existed ? info.st_mode & 07777 & ~mode_t(S_IWGRP | S_IWOTH) : S_IRUSR | S_IWUSR);
}

QByteArray temporaryName(const QByteArray& target) {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray name = target + '.';
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(52)];
    return name;
}

// The new file, written and synced before it gets a name: until then a crash leaves nothing
// behind. Where the file system cannot make a file without a name, it is named at once.
class NewFile {
public:
    ~NewFile() {
        if (!m_named.isEmpty())
            ::unlink(m_named.constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }

    std::expected<void, QString> open(const QByteArray& target, const QByteArray& folder) {
        m_target = target;
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (m_fd >= 0)
            return {};
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName(target);
            m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
            if (m_fd >= 0) {
                m_named = name;
                return {};
            }
            if (errno != EEXIST)
                break;
        }
        return std::unexpected(systemErrorText(errno));
    }

    int handle() const { return m_fd; }

    std::expected<void, QString> write(const QByteArray& bytes) {
        const char* data = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(std::min<qint64>(left, 1 << 20)));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return std::unexpected(systemErrorText(errno));
            // Nothing taken and no error: what a full disk can give; committing would leave
            // a truncated file in place of the old one.
            if (written == 0)
                return std::unexpected(QStringLiteral("只写入了一部分，磁盘空间可能不足"));
            data += written;
            left -= written;
        }
        int synced = 0;
        while ((synced = ::fsync(m_fd)) != 0 && errno == EINTR) {
        }
        if (synced != 0)
            return std::unexpected(systemErrorText(errno));
        return {};
    }

    // Gives the finished file a name beside the target, from which it is renamed into place.
    std::expected<QByteArray, QString> name() {
        if (!m_named.isEmpty())
            return m_named;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName(m_target);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                m_named = name;
                return name;
            }
            if (errno != EEXIST)
                break;
        }
        return std::unexpected(systemErrorText(errno));
    }

    // The name now belongs to whatever the last rename left under it.
    void forgetName() { m_named.clear(); }

private:
    QByteArray m_target;
    QByteArray m_named;
    int m_fd = -1;
};

std::expected<Replacement, QString> replace(const QString& path, const QByteArray& bytes,
                                            const FileIdentity* basis, FileIdentity* written) {
    // The system's own descriptions of these failures are vaguer; name the common ones first.
    const QString target = finalPath(path);
    const QFileInfo targetInfo(target);
    if (targetInfo.isDir())
        return std::unexpected(QStringLiteral("这个位置是一个文件夹"));
    const QByteArray targetName = QFile::encodeName(target);
    if (targetInfo.exists() && ::access(targetName.constData(), W_OK) != 0) {
        const int error = errno;
        return std::unexpected(error == EACCES ? QStringLiteral("文件是只读的")
                                               : systemErrorText(error));
    }
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    if (::access(folder.constData(), W_OK) != 0) {
        const int error = errno;
        return std::unexpected(error == EACCES ? QStringLiteral("没有在这个文件夹中写入的权限")
                                               : systemErrorText(error));
    }

    NewFile file;
    if (auto opened = file.open(targetName, folder); !opened)
        return std::unexpected(opened.error());
    setMode(target, file.handle());
    if (auto done = file.write(bytes); !done)
        return std::unexpected(done.error());
    const auto temporary = file.name();
    if (!temporary)
        return std::unexpected(temporary.error());

    {
        const std::lock_guard lock(g_hookMutex);
        if (g_beforeRename)
            g_beforeRename(target);
    }

    bool placed = false;
    if (basis && basis->isMissing()) {
        if (renameWith(*temporary, targetName, RENAME_NOREPLACE) == 0) {
            placed = true;
        } else if (errno == EEXIST) {
            return Replacement::changedOutside;
        } else if (!lacksRenameFlags(errno)) {
            return std::unexpected(systemErrorText(errno));
        }
    } else if (basis) {
        if (renameWith(*temporary, targetName, RENAME_EXCHANGE) == 0) {
            // The old file now bears the temporary name: it must be the one the new content
            // was made from. The exchange moved its change time, which is not compared.
            if (!basis->stillDescribesMoved(QFile::decodeName(*temporary))) {
                if (renameWith(*temporary, targetName, RENAME_EXCHANGE) != 0 ||
                    !FileIdentity::of(QFile::decodeName(*temporary))
                         .sameInodeAs(FileIdentity::ofHandle(file.handle()))) {
                    // Yet another file came in between: nothing under either name is removed.
                    file.forgetName();
                    return std::unexpected(QStringLiteral("数据文件在写入时被别的程序反复替换；"
                                                          "别处写入的内容保留在 %1")
                                               .arg(QFile::decodeName(*temporary)));
                }
                return Replacement::changedOutside;
            }
            placed = true;
        } else if (errno == ENOENT) {
            // Removed since it was read.
            return Replacement::changedOutside;
        } else if (!lacksRenameFlags(errno)) {
            return std::unexpected(systemErrorText(errno));
        }
    }
    if (!placed) {
        if (basis && !basis->stillDescribes(target))
            return Replacement::changedOutside;
        if (::rename(temporary->constData(), targetName.constData()) != 0)
            return std::unexpected(systemErrorText(errno));
        file.forgetName();
    }

    // Taken from the new file itself once it is in place (the rename moves its change time),
    // so that a replacement by someone else right after cannot be mistaken for this write.
    if (written)
        *written = FileIdentity::ofHandle(file.handle()).describing(bytes);
    syncDirectory(targetInfo.absolutePath());
    return Replacement::written;
}

} // namespace

std::expected<void, QString> write(const QString& path, const QByteArray& bytes,
                                   FileIdentity* written) {
    const auto replaced = replace(path, bytes, nullptr, written);
    if (!replaced)
        return std::unexpected(replaced.error());
    return {};
}

std::expected<Replacement, QString> replaceIfStill(const QString& path, const QByteArray& bytes,
                                                   const FileIdentity& basis,
                                                   FileIdentity* written) {
    return replace(path, bytes, &basis, written);
}

void setBeforeRenameHook(std::function<void(const QString& path)> hook) {
    const std::lock_guard lock(g_hookMutex);
    g_beforeRename = std::move(hook);
}

} // namespace kelmo::AtomicFile
