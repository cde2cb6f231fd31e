#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVariant>
#include <memory>

namespace kelmo::test {

// The freedesktop settings portal (org.freedesktop.portal.Desktop with the interface
// org.freedesktop.portal.Settings) on the session bus, on a connection and a thread of its own,
// so that it answers like the separate process it is on a desktop, also while the test's
// thread waits for a reply. Read and ReadOne answer from a table of values; `set` changes one
// and emits SettingChanged as the portal does when the desktop changes it.
class FakeSettingsPortal {
public:
    FakeSettingsPortal();
    ~FakeSettingsPortal();
    FakeSettingsPortal(const FakeSettingsPortal&) = delete;
    FakeSettingsPortal& operator=(const FakeSettingsPortal&) = delete;

    // Takes the portal's name on the bus; false when another owner holds it.
    bool start();

    // A value present before start(), answered without a signal.
    void preset(const QString& group, const QString& key, const QVariant& value);
    // Changes a value while running and emits SettingChanged for it.
    void set(const QString& group, const QString& key, const QVariant& value);

    struct Record {
        mutable QMutex mutex;
        QHash<QString, QVariant> values; // "group\nkey"
    };

private:
    std::shared_ptr<Record> m_record = std::make_shared<Record>();
    QThread m_thread;
    QObject* m_object = nullptr;
    QString m_connectionName;
};

} // namespace kelmo::test
