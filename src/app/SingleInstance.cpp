#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <unistd.h>

namespace kelmo {

namespace {
const QByteArray reopenRequest = "reopen\n";
const QByteArray acknowledgement = "ok\n";
// How long a second process keeps trying while the first one is still starting up.
constexpr int handOverPatienceMs = 5000;
constexpr int stepMs = 500;
} // namespace

SingleInstance::SingleInstance(QString directory, QString name, QObject* parent)
    : QObject(parent), m_directory(std::move(directory)), m_name(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

std::unique_ptr<SingleInstance> SingleInstance::forCurrentUser(QObject* parent) {
    QString directory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (directory.isEmpty() || !QDir(directory).exists())
        directory = QDir::tempPath();
    const QString name =
        QStringLiteral(KELMO_APP_ID) + QLatin1Char('-') + QString::number(getuid());
    return std::make_unique<SingleInstance>(directory, name, parent);
}

QString SingleInstance::socketPath() const {
    return QDir(m_directory).filePath(m_name + QStringLiteral(".socket"));
}

SingleInstance::Role SingleInstance::claim() {
    m_lock =
        std::make_unique<QLockFile>(QDir(m_directory).filePath(m_name + QStringLiteral(".lock")));
    // Only a dead holder makes the lock stale, never its age: the instance may run for weeks.
    m_lock->setStaleLockTime(0);

    const QDeadlineTimer deadline(handOverPatienceMs);
    while (true) {
        if (m_lock->tryLock(0))
            return Role::primary;
        if (handOver())
            return Role::handedOver;
        if (deadline.hasExpired())
            return Role::unanswered;
        QThread::msleep(100);
    }
}

bool SingleInstance::listen() {
    // A socket file left by a crashed instance would make listen() fail.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
    return m_server->listen(socketPath());
}

bool SingleInstance::handOver() {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(stepMs))
        return false;
    socket.write(reopenRequest);
    if (!socket.waitForBytesWritten(stepMs))
        return false;
    QByteArray answer;
    const QDeadlineTimer deadline(4 * stepMs);
    while (!answer.endsWith('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    return answer == acknowledgement;
}

void SingleInstance::serve() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto answer = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64)
                    socket->disconnectFromServer();
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line == reopenRequest) {
                socket->write(acknowledgement);
                socket->flush();
                Q_EMIT reopenRequested();
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, answer);
        answer();
    }
}

} // namespace kelmo
