#include "storage/DataFolderLock.h"

#include "storage/OwnFiles.h"
#include "storage/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo {

namespace {
using Identity = std::pair<dev_t, ino_t>;

Identity identityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}
} // namespace

// One open descriptor of a folder's lock file with the flock on it. flock belongs to an open
// file description: a second descriptor of the same file in this process would be refused like
// another process, so every holder in the process shares this one.
struct DataFolderLock::Held {
    Held(int descriptor, Identity folderId, Identity fileId)
        : fd(descriptor), folder(folderId), file(fileId) {}
    ~Held();
    int fd;
    Identity folder;
    Identity file;
};

namespace {

std::mutex g_registryMutex;
// By the folder's identity.
std::map<Identity, std::weak_ptr<DataFolderLock::Held>>& registry() {
    static std::map<Identity, std::weak_ptr<DataFolderLock::Held>> held;
    return held;
}

// The lock file at `folder` still is the one `held` locks.
bool stillInPlace(int folder, const DataFolderLock::Held& held) {
    struct stat info {};
    return ::fstatat(folder, DataFolderLock::fileName, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           identityOf(info) == held.file;
}

} // namespace

DataFolderLock::Held::~Held() {
    {
        const std::lock_guard lock(g_registryMutex);
        const auto found = registry().find(folder);
        if (found != registry().end() && found->second.expired())
            registry().erase(found);
    }
    ::close(fd); // releases the lock
}

DataFolderLock::DataFolderLock(QString folder) : m_folder(std::move(folder)) {}

DataFolderLock::~DataFolderLock() = default;

QString DataFolderLock::lockPath() const {
    return QDir(m_folder).filePath(QString::fromLatin1(fileName));
}

QString DataFolderLock::problem() const {
    const std::lock_guard guard(m_mutex);
    return m_problem;
}

DataFolderLock::State DataFolderLock::take() {
    const std::lock_guard guard(m_mutex);
    m_problem.clear();
    const QByteArray path = QFile::encodeName(m_folder);
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        m_held.reset();
        // Not there, or not a folder: nothing can be written into it either.
        if (error == ENOENT || error == ENOTDIR)
            return State::missing;
        m_problem = systemErrorText(error);
        return State::unsupported;
    }
    struct stat folderInfo {};
    if (::fstat(folder, &folderInfo) != 0) {
        m_problem = systemErrorText(errno);
        ::close(folder);
        return State::unsupported;
    }
    // Nothing is made in a folder that is not the user's alone, not even the lock file.
    if (const auto refused = OwnFiles::refusal(folderInfo, m_folder, QStringLiteral("文件夹"))) {
        m_problem = *refused;
        m_held.reset();
        ::close(folder);
        return State::unsafe;
    }
    const Identity folderId = identityOf(folderInfo);
    if (m_held && m_held->folder == folderId && stillInPlace(folder, *m_held)) {
        ::close(folder);
        return State::owned;
    }
    m_held.reset();

    const std::lock_guard registryGuard(g_registryMutex);
    if (auto shared = registry()[folderId].lock(); shared && stillInPlace(folder, *shared)) {
        ::close(folder);
        m_held = std::move(shared);
        return State::owned;
    }
    // Opened through the folder already looked at, without following a link put in its
    // place, and made for the user alone: no other account can open it to hold the lock.
    const int fd =
        ::openat(folder, fileName, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const int openError = errno;
    struct stat fileInfo {};
    const bool found = fd >= 0 ? ::fstat(fd, &fileInfo) == 0
                               : ::fstatat(folder, fileName, &fileInfo, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(folder);
    const QString shown = QDir::toNativeSeparators(lockPath());
    if (found && S_ISLNK(fileInfo.st_mode)) {
        registry().erase(folderId);
        m_problem = QStringLiteral("锁文件 %1 是一个符号链接，栖页不跟随它。请删除它：rm %2")
                        .arg(shown, OwnFiles::shellWord(lockPath()));
        return State::foreign;
    }
    // Something put there that this user cannot lock alone.
    if (found && (!S_ISREG(fileInfo.st_mode) || fileInfo.st_uid != ::geteuid())) {
        if (fd >= 0)
            ::close(fd);
        registry().erase(folderId);
        m_problem = QStringLiteral("锁文件 %1 不是你的普通文件，栖页无法确认没有别的栖页在使用"
                                   "这个文件夹。请确认后删除它：rm -r %2")
                        .arg(shown, OwnFiles::shellWord(lockPath()));
        return State::foreign;
    }
    if (fd < 0) {
        registry().erase(folderId);
        // A folder this process may not write into (read-only, or another file system's
        // rules): the data file cannot be written there either, and its own message says so.
        m_problem = QStringLiteral("无法打开锁文件 %1：%2").arg(shown, systemErrorText(openError));
        return State::unsupported;
    }
    // One made under another umask, or by hand.
    if ((fileInfo.st_mode & 07777) != (S_IRUSR | S_IWUSR))
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        registry().erase(folderId);
        if (error == EWOULDBLOCK)
            return State::busy;
        // Anything but "someone holds it" (a file system without locks, for one) cannot be
        // told from a free folder: refusing to start or to save there would help nobody.
        m_problem = systemErrorText(error);
        return State::unsupported;
    }
    m_held = std::make_shared<Held>(fd, folderId, identityOf(fileInfo));
    registry()[folderId] = m_held;
    return State::owned;
}

} // namespace kelmo
