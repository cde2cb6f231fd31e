#include "app/SingleInstance.h"

#include "state/UserFolders.h"
#include "storage/PrivateFolder.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace kelmo {

namespace {
// How long a later start keeps trying while the running one is still starting up (it owns the
// name at once, but answers once its event loop runs) or is on its way out (it answers no more,
// and the name is free a moment later).
constexpr int handOverPatienceMs = 10000;
constexpr int folderQuestionMs = 2000;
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

SingleInstance::SingleInstance(QString dataFolder, QString stateFolder, QDBusConnection bus,
                               QObject* parent)
    : QObject(parent), m_dataLock(std::move(dataFolder)), m_stateLock(std::move(stateFolder)),
      m_bus(std::move(bus)), m_service(new ApplicationService(m_dataLock.folder(), this)) {}

// The bus lets go of the name as the connection closes, at the latest when the process ends.
SingleInstance::~SingleInstance() {
    if (m_registered)
        m_bus.unregisterObject(QString::fromLatin1(ApplicationService::objectPath));
}

std::unique_ptr<SingleInstance> SingleInstance::forUser(const QString& dataFolder,
                                                        const Environment& environment) {
    return std::make_unique<SingleInstance>(dataFolder, defaultStateDirectory(environment),
                                            QDBusConnection::sessionBus());
}

QString SingleInstance::busName() {
    return QStringLiteral(KELMO_APP_ID);
}

SingleInstance::Role SingleInstance::claim(Request request) {
    const QDeadlineTimer patience(handOverPatienceMs);
    // Served before the name is asked for: a call that comes the moment the name is owned
    // finds the object, and waits for the event loop.
    if (m_bus.isConnected() && !m_registered)
        m_registered = m_bus.registerObject(QString::fromLatin1(ApplicationService::objectPath),
                                            m_service, QDBusConnection::ExportAdaptors);
    while (m_registered && !m_ownsName) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            m_bus.interface()->registerService(busName(),
                                               QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement);
        // The bus would not say: the folder locks decide alone.
        if (!reply.isValid())
            break;
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_ownsName = true;
            break;
        }
        if (request == Request::none)
            return Role::running;
        const HandOver outcome = handOver(patience);
        if (outcome == HandOver::answered)
            return Role::handedOver;
        // One that does not answer in time still holds its folders, which then say no.
        if (outcome == HandOver::silent || patience.hasExpired())
            break;
        // It has just left: the name is free again.
        QThread::msleep(stepMs);
    }
    return takeFolders(request);
}

SingleInstance::HandOver SingleInstance::handOver(const QDeadlineTimer& patience) {
    QDBusMessage activate = QDBusMessage::createMethodCall(
        busName(), QString::fromLatin1(ApplicationService::objectPath),
        QString::fromLatin1(ApplicationService::applicationInterface), QStringLiteral("Activate"));
    activate << QVariantMap();
    const QDBusMessage answer =
        m_bus.call(activate, QDBus::Block, int(std::max<qint64>(patience.remainingTime(), 1)));
    if (answer.type() != QDBusMessage::ReplyMessage) {
        const QString error = answer.errorName();
        return error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                       error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
                       (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") &&
                        !patience.hasExpired())
                   ? HandOver::gone
                   : HandOver::silent;
    }
    QDBusMessage question = QDBusMessage::createMethodCall(
        busName(), QString::fromLatin1(ApplicationService::objectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << QString::fromLatin1(ApplicationService::ownInterface)
             << QStringLiteral("DataFolder");
    const QDBusMessage folder = m_bus.call(question, QDBus::Block, folderQuestionMs);
    if (folder.type() == QDBusMessage::ReplyMessage && !folder.arguments().isEmpty()) {
        const QString running =
            qvariant_cast<QDBusVariant>(folder.arguments().constFirst()).variant().toString();
        if (!running.isEmpty() && realPath(running) != realPath(dataFolder()))
            m_otherDataFolder = running;
    }
    return HandOver::answered;
}

SingleInstance::Role SingleInstance::takeFolders(Request request) {
    const auto refuse = [this](Role role, const DataFolderLock& lock) {
        releaseName();
        m_problem = lock.problem();
        return role;
    };
    const Role inUse = request == Request::none ? Role::running : Role::dataFolderInUse;
    switch (m_dataLock.take()) {
    case DataFolderLock::State::busy:
        return refuse(inUse, m_dataLock);
    case DataFolderLock::State::foreign:
        return refuse(Role::refused, m_dataLock);
    // A folder that is not the user's alone is refused as the data file is read, in the
    // window; nothing is made in it.
    case DataFolderLock::State::unsafe:
    case DataFolderLock::State::owned:
    case DataFolderLock::State::missing:
    case DataFolderLock::State::unsupported:
        break;
    }
    // The reminder record lives there; a folder that cannot be made is said when a reminder
    // is written.
    (void)PrivateFolder::make(stateFolder());
    switch (m_stateLock.take()) {
    case DataFolderLock::State::busy:
        return refuse(request == Request::none ? Role::running : Role::stateFolderInUse,
                      m_stateLock);
    case DataFolderLock::State::foreign:
        return refuse(Role::refused, m_stateLock);
    case DataFolderLock::State::unsafe:
    case DataFolderLock::State::owned:
    case DataFolderLock::State::missing:
    case DataFolderLock::State::unsupported:
        break;
    }
    return Role::primary;
}

void SingleInstance::releaseName() {
    if (!m_ownsName)
        return;
    m_bus.interface()->unregisterService(busName());
    m_ownsName = false;
}

} // namespace kelmo
