/*
 * Serves a table of settings over D-Bus from a worker thread. The constructor starts the thread
 * and moves a SettingsObject onto it. start() then opens a private session-bus connection and
 * exports that object's slots under the portal's path and name, and Read and ReadOne answer from
 * the shared Record. The test's thread writes the same Record through preset and set, under its
 * mutex, so both threads reach it through one shared_ptr. The destructor releases the bus name,
 * the object and the connection before stopping the thread, whose finished signal then deletes the
 * object.
 */
#include "support/FakeSettingsPortal.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMutexLocker>

namespace kelmo::test {

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interfaceName = QStringLiteral("org.freedesktop.portal.Settings");

// Joins group and key with a line break into the one key of the table, so group "a" with key "b"
// gives "a\nb".
QString slot(const QString& group, const QString& key) {
    return group + QLatin1Char('\n') + key;
}

class SettingsObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit SettingsObject(std::shared_ptr<FakeSettingsPortal::Record> record)
        : m_record(std::move(record)) {}

public Q_SLOTS:
    // The first version of the interface wraps the value in a second variant.
    QDBusVariant Read(const QString& group, const QString& key) {
        const std::optional<QVariant> value = lookUp(group, key);
        if (!value)
            return {};
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*value)));
    }
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        const std::optional<QVariant> value = lookUp(group, key);
        if (!value)
            return {};
        return QDBusVariant(*value);
    }

private:
    std::optional<QVariant> lookUp(const QString& group, const QString& key) {
        QMutexLocker lock(&m_record->mutex);
        const auto found = m_record->values.constFind(slot(group, key));
        if (found != m_record->values.constEnd())
            return *found;
        // A missing setting answers with a NotFound error reply; the empty QDBusVariant the slot
        // then returns is ignored.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return std::nullopt;
    }

    std::shared_ptr<FakeSettingsPortal::Record> m_record;
};

} // namespace

FakeSettingsPortal::FakeSettingsPortal() {
    m_thread.setObjectName(QStringLiteral("fake settings portal"));
    m_thread.start();
    // Made without a parent so that it can be moved to the running thread; it is freed through
    // deleteLater once that thread finishes.
    m_object = new SettingsObject(m_record);
    m_object->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_object, &QObject::deleteLater);
}

FakeSettingsPortal::~FakeSettingsPortal() {
    // Only a started portal has a connection name, and so only it has a registration and a
    // connection to undo.
    if (!m_connectionName.isEmpty()) {
        QDBusConnection bus(m_connectionName);
        bus.unregisterService(serviceName);
        bus.unregisterObject(objectPath);
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    m_thread.quit();
    m_thread.wait();
}

bool FakeSettingsPortal::start() {
    // Each portal takes a new numbered connection name, so a second portal in the same run does
    // not reuse the first one's connection.
    static int serial = 0;
    m_connectionName = QStringLiteral("fake-settings-portal-%1").arg(++serial);
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    // Stops at the first failure: no bus, the path already exported, or the service name owned by
    // another.
    return bus.isConnected() &&
           bus.registerObject(objectPath, m_object, QDBusConnection::ExportAllSlots) &&
           bus.registerService(serviceName);
}

void FakeSettingsPortal::preset(const QString& group, const QString& key, const QVariant& value) {
    QMutexLocker lock(&m_record->mutex);
    m_record->values.insert(slot(group, key), value);
}

void FakeSettingsPortal::set(const QString& group, const QString& key, const QVariant& value) {
    preset(group, key, value);
    // The value travels wrapped in a variant as the signal's third argument, after group and key,
    // on the portal's own connection.
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, interfaceName, QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    QDBusConnection(m_connectionName).send(signal);
}

} // namespace kelmo::test

#include "FakeSettingsPortal.moc"
