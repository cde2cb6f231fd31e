#include "app/LocalRequestChannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelmo {

namespace {
// What a listener reads from whoever connects.
constexpr qsizetype longestLine = 64;
// What a client reads from the listener, a process of its own user.
constexpr qsizetype longestAnswer = 16 * 1024;
// A peer that connects and says nothing is not kept waiting on forever.
constexpr int patienceMs = 5000;

bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    return true;
}

// The other end of a connection belongs to this user: the process that connected, for the
// listener; the process that listens, for the one that connects.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

// Waits for `fd` to become ready for `events` until `deadline`, through interruptions.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    while (true) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return (entry.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// One accepted connection: reads a line without blocking the event loop, answers, closes.
class Connection : public QObject {
public:
    Connection(int fd, QObject* parent) : QObject(parent), m_fd(fd) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Connection::readSome);
        QTimer::singleShot(patienceMs, this, [this] { finish({}); });
    }
    ~Connection() override { ::close(m_fd); }

    std::function<void(const QByteArray&)> onLine;

    void readSome() {
        char chunk[longestLine];
        while (true) {
            const ssize_t count = ::read(m_fd, chunk, sizeof chunk);
            if (count > 0) {
                m_buffer.append(chunk, count);
                const qsizetype end = m_buffer.indexOf('\n');
                if (end >= 0) {
                    finish(m_buffer.left(end + 1));
                    return;
                }
                if (m_buffer.size() > longestLine) {
                    finish({});
                    return;
                }
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            finish({}); // closed or failed before a whole line
            return;
        }
    }

    void write(const QByteArray& bytes) {
        // A few bytes into an empty socket buffer: this does not block in practice, and the
        // peer waits for them.
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t count = ::send(m_fd, bytes.constData() + written,
                                         size_t(bytes.size() - written), MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return;
            written += count;
        }
    }

private:
    void finish(const QByteArray& line) {
        if (m_finished)
            return;
        m_finished = true;
        m_notifier->setEnabled(false);
        if (!line.isEmpty() && onLine)
            onLine(line);
        deleteLater();
    }

    int m_fd;
    QSocketNotifier* m_notifier;
    QByteArray m_buffer;
    bool m_finished = false;
};
} // namespace

LocalRequestListener::LocalRequestListener(QByteArray request, QByteArray answer, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_answer(std::move(answer)) {}

LocalRequestListener::~LocalRequestListener() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(QFile::encodeName(m_path).constData());
}

int bindLocalSocket(const QString& path) {
    sockaddr_un address{};
    if (!socketAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool LocalRequestListener::listen(const QString& path) {
    if (m_fd >= 0)
        return false;
    const int fd = bindLocalSocket(path);
    if (fd < 0)
        return false;
    adopt(fd, path);
    return true;
}

void LocalRequestListener::adopt(int fd, const QString& path) {
    m_fd = fd;
    m_path = path;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalRequestListener::acceptPending);
    // Requests that came while nothing served the socket are waiting already.
    QMetaObject::invokeMethod(this, &LocalRequestListener::acceptPending, Qt::QueuedConnection);
}

void LocalRequestListener::acceptPending() {
    while (true) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (!sameUser(fd)) {
            ::close(fd);
            continue;
        }
        serve(fd);
    }
}

void LocalRequestListener::serve(int fd) {
    auto* connection = new Connection(fd, this);
    connection->onLine = [this, connection](const QByteArray& line) {
        if (line != m_request)
            return;
        connection->write(m_answer);
        Q_EMIT requested();
    };
    connection->readSome();
}

namespace {
// A connection to the listener at `path` that a process of this user serves, or -1 with the
// reason in `outcome`.
int connectToListener(const QString& path, const QDeadlineTimer& deadline,
                      RequestOutcome& outcome) {
    outcome = RequestOutcome::nobodyListening;
    sockaddr_un address{};
    if (!socketAddress(path, address))
        return -1;
    // Another user's socket gets nothing from us: it could take the request and answer as if
    // it were the running instance, and this start would end with no window at all.
    struct stat info {};
    if (::lstat(address.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode))
        return -1;
    if (info.st_uid != getuid()) {
        outcome = RequestOutcome::stranger;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    outcome = RequestOutcome::noAnswer;
    int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (connected != 0 && (errno == EAGAIN || errno == EINPROGRESS) &&
        waitFor(fd, POLLOUT, deadline)) {
        int error = 0;
        socklen_t length = sizeof error;
        connected =
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
    } else if (connected != 0 && (errno == ECONNREFUSED || errno == ENOENT)) {
        outcome = RequestOutcome::nobodyListening;
    }
    if (connected == 0 && !sameUser(fd))
        outcome = RequestOutcome::stranger;
    if (connected != 0 || outcome == RequestOutcome::stranger) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

RequestOutcome probeLocalListener(const QString& path, int timeoutMs) {
    RequestOutcome outcome = RequestOutcome::nobodyListening;
    const int fd = connectToListener(path, QDeadlineTimer(timeoutMs), outcome);
    if (fd < 0)
        return outcome;
    // Closed without a line: the listener drops it unanswered.
    ::close(fd);
    return RequestOutcome::answered;
}

RequestOutcome sendLocalRequest(const QString& path, const QByteArray& request,
                                const QByteArray& answer, int timeoutMs, QByteArray* detail) {
    const QDeadlineTimer deadline(timeoutMs);
    RequestOutcome outcome = RequestOutcome::nobodyListening;
    const int fd = connectToListener(path, deadline, outcome);
    if (fd < 0)
        return outcome;
    qsizetype written = 0;
    while (written < request.size() && waitFor(fd, POLLOUT, deadline)) {
        const ssize_t count = ::send(fd, request.constData() + written,
                                     size_t(request.size() - written), MSG_NOSIGNAL);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            break;
        written += count;
    }
    QByteArray received;
    while (written == request.size() && !received.contains('\n') &&
           received.size() <= longestAnswer && waitFor(fd, POLLIN, deadline)) {
        char chunk[1024];
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            break;
        received.append(chunk, count);
    }
    // One whole line, nothing after it.
    const bool line = !received.isEmpty() && received.size() <= longestAnswer &&
                      received.indexOf('\n') == received.size() - 1;
    const QByteArray withDetail = answer + ' ';
    if (line && received.chopped(1) == answer) {
        outcome = RequestOutcome::answered;
        if (detail)
            detail->clear();
    } else if (line && received.startsWith(withDetail)) {
        outcome = RequestOutcome::answered;
        if (detail)
            *detail = received.sliced(withDetail.size()).chopped(1);
    }
    ::close(fd);
    return outcome;
}

} // namespace kelmo
