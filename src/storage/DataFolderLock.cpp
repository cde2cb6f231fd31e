#include "storage/DataFolderLock.h"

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
} // namespace

// One open descriptor of a folder with the flock on it. flock belongs to an open file
// description: a second descriptor of the same folder in this process would be refused like
// another process, so every holder in the process shares this one.
struct DataFolderLock::Held {
    Held(int descriptor, Identity id) : fd(descriptor), identity(id) {}
    ~Held();
    int fd;
    Identity identity;
};

namespace {

std::mutex g_registryMutex;
std::map<Identity, std::weak_ptr<DataFolderLock::Held>>& registry() {
    static std::map<Identity, std::weak_ptr<DataFolderLock::Held>> held;
    return held;
}

} // namespace

DataFolderLock::Held::~Held() {
    {
        const std::lock_guard lock(g_registryMutex);
        const auto found = registry().find(identity);
        if (found != registry().end() && found->second.expired())
            registry().erase(found);
    }
    ::close(fd); // releases the lock
}

DataFolderLock::DataFolderLock(QString folder) : m_folder(std::move(folder)) {}

DataFolderLock::~DataFolderLock() = default;

DataFolderLock::State DataFolderLock::take() {
    const std::lock_guard guard(m_mutex);
    const QByteArray path = QFile::encodeName(m_folder);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        // Not there, or not a folder: nothing can be written into it either.
        m_held.reset();
        return State::missing;
    }
    const Identity identity{info.st_dev, info.st_ino};
    if (m_held && m_held->identity == identity)
        return State::owned;
    m_held.reset();

    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? State::missing : State::unsupported;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        return State::unsupported;
    }
    const Identity openedIdentity{opened.st_dev, opened.st_ino};

    const std::lock_guard registryGuard(g_registryMutex);
    if (auto shared = registry()[openedIdentity].lock()) {
        ::close(fd);
        m_held = std::move(shared);
        return State::owned;
    }
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        registry().erase(openedIdentity);
        // Anything but "someone holds it" (a file system without locks, for one) cannot be
        // told from a free folder: refusing to start or to save there would help nobody.
        return error == EWOULDBLOCK ? State::busy : State::unsupported;
    }
    m_held = std::make_shared<Held>(fd, openedIdentity);
    registry()[openedIdentity] = m_held;
    return State::owned;
}

} // namespace kelmo
