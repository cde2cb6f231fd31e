#include "app/SingleInstance.h"

#include "app/LocalRequestChannel.h"

#include <QDeadlineTimer>
#include <QDir>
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
    if (m_listener)
        return true;
    auto* listener = new LocalRequestListener(reopenRequest, acknowledgement, this);
    if (!listener->listen(socketPath())) {
        delete listener;
        return false;
    }
    connect(listener, &LocalRequestListener::requested, this, &SingleInstance::reopenRequested);
    m_listener = listener;
    return true;
}

bool SingleInstance::handOver() {
    return sendLocalRequest(socketPath(), reopenRequest, acknowledgement, 4 * stepMs);
}

} // namespace kelmo
