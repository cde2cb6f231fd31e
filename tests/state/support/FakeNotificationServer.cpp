/*
 * Implements a fake org.freedesktop.Notifications server. NotificationsObject is exported on a
 * D-Bus connection of its own and lives on a thread of its own, so its slots answer while the test
 * thread blocks. The object and the test-facing class share one Record, and every access goes
 * through its mutex. The setters steer how the object answers, shown() and rejected() read what it
 * recorded, and the signal helpers send from a chosen connection so that a test decides who the
 * sender is.
 */
#include "support/FakeNotificationServer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QMutexLocker>

namespace kelmo::test {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

// Exported with ExportAllSlots, so each public slot's name and signature is the D-Bus method it
// answers. QDBusContext gives the slots the incoming message for delayed and error replies.
class NotificationsObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotificationsObject(std::shared_ptr<FakeNotificationServer::Record> record)
        : m_record(std::move(record)) {}

public Q_SLOTS:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expire_timeout) {
        QMutexLocker lock(&m_record->mutex);
        if (m_record->silent) {
            // A delayed reply that is never sent leaves the caller waiting until its own timeout,
            // as with a hung server; the return value is discarded.
            setDelayedReply(true);
            return 0;
        }
        if (m_record->failing) {
            ++m_record->rejected;
            sendErrorReply(QDBusError::Failed, QStringLiteral("refused for the test"));
            return 0;
        }
        // Ids start at 1 and rise by one for each shown notification; rejected and silent calls
        // use none.
        const uint id = ++m_record->lastId;
        m_record->shown.append(
            {app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, id});
        return id;
    }

    // Answers even while silent: settle() relies on it.
    QStringList GetCapabilities() {
        QStringList capabilities{QStringLiteral("body"), QStringLiteral("sound")};
        // The lock is held only for the flag check.
        if (QMutexLocker lock(&m_record->mutex); m_record->bodyMarkup)
            capabilities << QStringLiteral("body-markup");
        return capabilities;
    }

    // The non-const reference parameters become extra output values of the D-Bus reply.
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version) {
        if (QMutexLocker lock(&m_record->mutex); m_record->silent) {
            setDelayedReply(true);
            return {};
        }
        vendor = QStringLiteral("kelmo tests");
        version = QStringLiteral("1");
        spec_version = QStringLiteral("1.2");
        return QStringLiteral("fake notification server");
    }

    // Accepts the call and does nothing; closes reach the client only through closeNotification().
    void CloseNotification(uint) {}

private:
    std::shared_ptr<FakeNotificationServer::Record> m_record;
};

} // namespace

FakeNotificationServer::FakeNotificationServer() {
    m_thread.setObjectName(QStringLiteral("fake notification server"));
    m_thread.start();
    // The object is created here and then moved, so incoming D-Bus calls run on m_thread. It is
    // deleted when the thread finishes, which the destructor waits for.
    m_object = new NotificationsObject(m_record);
    m_object->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_object, &QObject::deleteLater);
}

FakeNotificationServer::~FakeNotificationServer() {
    // The server leaves the bus first, so that no new call is routed to the object while its
    // thread shuts down.
    stop();
    m_thread.quit();
    m_thread.wait();
}

bool FakeNotificationServer::start() {
    if (running())
        return true;
    // Each start uses a new name, because connectToBus with a name already in use returns that
    // open connection instead of a fresh one.
    static int serial = 0;
    const QString name = QStringLiteral("fake-notification-server-%1").arg(++serial);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    // Set before the checks, so that stop() sees the server as running and tears down whatever
    // part succeeded.
    m_connectionName = name;
    if (!bus.isConnected() ||
        !bus.registerObject(objectPath, m_object, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(serviceName)) {
        stop();
        return false;
    }
    return true;
}

void FakeNotificationServer::stop() {
    if (!running())
        return;
    QDBusConnection bus(m_connectionName);
    bus.unregisterService(serviceName);
    bus.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_connectionName.clear();
}

void FakeNotificationServer::setFailing(bool failing) {
    QMutexLocker lock(&m_record->mutex);
    m_record->failing = failing;
}

void FakeNotificationServer::setSilent(bool silent) {
    QMutexLocker lock(&m_record->mutex);
    m_record->silent = silent;
}

void FakeNotificationServer::setBodyMarkup(bool markup) {
    QMutexLocker lock(&m_record->mutex);
    m_record->bodyMarkup = markup;
}

QList<NotifyCall> FakeNotificationServer::shown() const {
    QMutexLocker lock(&m_record->mutex);
    return m_record->shown;
}

int FakeNotificationServer::rejected() const {
    QMutexLocker lock(&m_record->mutex);
    return m_record->rejected;
}

namespace {
void sendSignal(const QString& connectionName, const QString& name, const QVariantList& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath, QStringLiteral("org.freedesktop.Notifications"), name);
    signal.setArguments(arguments);
    // Sent on the given connection, so the signal's sender is that connection's unique name.
    QDBusConnection(connectionName).send(signal);
}
} // namespace

void FakeNotificationServer::invokeAction(uint id, const QString& action) {
    sendSignal(m_connectionName, QStringLiteral("ActionInvoked"), {id, action});
}

void FakeNotificationServer::closeNotification(uint id, uint reason) {
    sendSignal(m_connectionName, QStringLiteral("NotificationClosed"), {id, reason});
}

void FakeNotificationServer::invokeActionAsImpostor(uint id, const QString& action) {
    const QString name = QStringLiteral("impostor");
    // The impostor connection is opened once and reused by later calls.
    if (!QDBusConnection(name).isConnected())
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    sendSignal(name, QStringLiteral("ActionInvoked"), {id, action});
    // Answered by the bus after it passed the signal on, so that settle() covers it too.
    QDBusConnection(name).interface()->isServiceRegistered(serviceName);
}

void FakeNotificationServer::settle() {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName, objectPath, QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("GetCapabilities"));
    // QDBus::Block waits without running this thread's event loop, for at most 10 seconds, so
    // messages that arrive meanwhile stay queued for the loop below.
    QDBusConnection::sessionBus().call(call, QDBus::Block, 10'000);
    // What arrived before the answer waits in this thread's queue; handling it may queue a
    // few more steps (answers, deferred deletions).
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace kelmo::test

#include "FakeNotificationServer.moc"
