#include "app/SingleInstance.h"

#include "app/LocalRequestChannel.h"
#include "app/RuntimeFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo {

namespace {
const QByteArray reopenRequest = "reopen\n";
// Followed by a space and the running instance's data folder, percent-encoded.
const QByteArray acknowledgement = "ok";
const QString socketSuffix = QStringLiteral(".socket");
const QString lockSuffix = QStringLiteral(".lock");
// How long a second start keeps trying while the first one is still starting up: it owns the
// folder at once, but answers only once its event loop runs.
constexpr int handOverPatienceMs = 5000;
// How long it waits for a socket to appear at all. The first one makes its socket right after
// it takes the folder, so a folder owned without a socket for this long is owned by an
// instance out of reach (another login session, another machine sharing the home folder).
constexpr int socketPatienceMs = 1000;
constexpr int attemptMs = 2000;
constexpr int stepMs = 100;

// The real path of `folder`, also when it does not exist yet: the real path of its nearest
// existing parent with the missing names after it.
QString realPath(const QString& folder) {
    QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    QStringList missing;
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath()) {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).absolutePath();
    }
    QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty())
        real = existing;
    for (const QString& name : std::as_const(missing))
        real = QDir(real).filePath(name);
    return QDir::cleanPath(real);
}
} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QStringList runtimeFolders,
                               QObject* parent)
    : QObject(parent), m_folderLock(dataFolder), m_runtimeFolders(std::move(runtimeFolders)),
      m_name(name()) {}

SingleInstance::~SingleInstance() {
    // The listener removes its own socket; one made but never served is removed here, and the
    // lock file while it is still held (a start that locked the removed file sees that it is
    // gone and tries again).
    delete m_listener;
    if (m_boundFd >= 0) {
        ::close(m_boundFd);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(lockPath()).constData());
        ::close(m_lockFd);
    }
}

std::unique_ptr<SingleInstance> SingleInstance::forDataFolder(const QString& dataFolder,
                                                              const Environment& environment,
                                                              QObject* parent) {
    return std::make_unique<SingleInstance>(
        dataFolder, runtimeFolders(environment, QFile::encodeName(name() + socketSuffix).size()),
        parent);
}

QString SingleInstance::name() {
    return QStringLiteral(KELMO_APP_ID "-%1").arg(::getuid());
}

QString SingleInstance::socketPath() const {
    return m_runtimeFolders.isEmpty()
               ? QString()
               : QDir(m_runtimeFolders.constFirst()).filePath(m_name + socketSuffix);
}

QString SingleInstance::lockPath() const {
    return m_runtimeFolders.isEmpty()
               ? QString()
               : QDir(m_runtimeFolders.constFirst()).filePath(m_name + lockSuffix);
}

SingleInstance::InstanceLock SingleInstance::takeInstanceLock() {
    if (m_lockFd >= 0)
        return InstanceLock::held;
    if (m_runtimeFolders.isEmpty())
        return InstanceLock::none;
    // Whatever is in the file does not matter, nor whether a process that died left it: only
    // a live holder keeps the lock. A file that cannot be opened (a link put there, a folder
    // that cannot be written) only means there is no socket for this run.
    const int fd = ::open(QFile::encodeName(lockPath()).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return InstanceLock::none;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        return InstanceLock::none;
    }
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? InstanceLock::busy : InstanceLock::none;
    }
    // The holder before removed the file as it ended: this lock is on a file nobody else will
    // open again, so the one at the path is taken instead.
    struct stat atPath {};
    if (::stat(QFile::encodeName(lockPath()).constData(), &atPath) != 0 ||
        atPath.st_ino != info.st_ino || atPath.st_dev != info.st_dev) {
        ::close(fd);
        return InstanceLock::busy;
    }
    m_lockFd = fd;
    return InstanceLock::held;
}

SingleInstance::Role SingleInstance::claim(Request request) {
    const QDeadlineTimer patience(handOverPatienceMs);
    const QDeadlineTimer socketPatience(socketPatienceMs);
    DataFolderLock::State folder = DataFolderLock::State::missing;
    InstanceLock instance = InstanceLock::none;
    while (true) {
        folder = m_folderLock.take();
        instance = takeInstanceLock();
        const bool free = folder != DataFolderLock::State::busy && instance != InstanceLock::busy;
        // A start in the background asks nothing; it only leaves when an instance of this user
        // runs, also one that lives in another of this user's runtime folders.
        if (request == Request::none) {
            if (!free || anotherListens())
                return Role::running;
            break;
        }
        // Asked even when both locks were free: an instance started with other session
        // variables holds its lock in another of this user's runtime folders.
        const RequestOutcome outcome = handOver(patience);
        if (outcome == RequestOutcome::answered)
            return Role::handedOver;
        const bool reachable = outcome == RequestOutcome::noAnswer;
        if (free && !reachable)
            break;
        if (patience.hasExpired() || (!reachable && socketPatience.hasExpired()))
            break;
        QThread::msleep(stepMs);
    }
    if (folder == DataFolderLock::State::busy)
        return Role::alreadyOpen;
    // Made now, so that a start that comes while this one is still starting finds it and waits
    // in its queue. When another process holds the lock and does not answer, this one still
    // runs on its own folder; it just cannot be reached itself.
    if (instance == InstanceLock::held)
        m_boundFd = bindLocalSocket(socketPath());
    return Role::primary;
}

// The running instance may have found another runtime folder best (the variable is set in one
// session and not in another): every one of this user's is tried.
RequestOutcome SingleInstance::handOver(const QDeadlineTimer& patience) {
    RequestOutcome outcome = RequestOutcome::nobodyListening;
    for (const QString& folder : std::as_const(m_runtimeFolders)) {
        QByteArray detail;
        const RequestOutcome here = sendLocalRequest(
            QDir(folder).filePath(m_name + socketSuffix), reopenRequest, acknowledgement,
            int(std::min<qint64>(attemptMs, patience.remainingTime())), &detail);
        if (here == RequestOutcome::answered) {
            const QString running = QFile::decodeName(QByteArray::fromPercentEncoding(detail));
            if (!running.isEmpty() && realPath(running) != realPath(dataFolder()))
                m_otherDataFolder = running;
            return here;
        }
        if (here == RequestOutcome::noAnswer)
            outcome = here;
    }
    return outcome;
}

bool SingleInstance::anotherListens() const {
    return std::any_of(m_runtimeFolders.cbegin(), m_runtimeFolders.cend(),
                       [this](const QString& folder) {
                           return probeLocalListener(QDir(folder).filePath(m_name + socketSuffix),
                                                     attemptMs) == RequestOutcome::answered;
                       });
}

bool SingleInstance::listen() {
    if (m_listener)
        return true;
    if (m_boundFd < 0)
        return false;
    m_listener = new LocalRequestListener(
        reopenRequest,
        acknowledgement + ' ' + QFile::encodeName(dataFolder()).toPercentEncoding("/") + '\n',
        this);
    m_listener->adopt(std::exchange(m_boundFd, -1), socketPath());
    connect(m_listener, &LocalRequestListener::requested, this, &SingleInstance::reopenRequested);
    return true;
}

} // namespace kelmo
