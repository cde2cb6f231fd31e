#pragma once

#include "app/ApplicationService.h"
#include "state/Environment.h"
#include "storage/DataFolderLock.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <memory>

namespace kelmo {

// One running instance per user, the desktop's way: the instance owns the well-known name
// org.kelmo.Kelmo on the session bus and serves org.freedesktop.Application there
// (ApplicationService), so a later start, the launcher (D-Bus activation) and the desktop reach
// it alike. It also holds its data folder (no second writer of the data file) and its
// reminder-state folder (no second deliverer of the user's reminders) from before the data file
// is read until it ends. The locks decide alone where the bus cannot be reached, and keep an
// instance of another session (another bus, a machine sharing the home folder) off both.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,          // this process is the user's instance
        handedOver,       // the running instance was asked to come forward (otherDataFolder())
        running,          // another instance runs and was asked nothing (a start in the background)
        dataFolderInUse,  // another process holds the data folder and cannot be reached
        stateFolderInUse, // another instance holds the reminder-state folder, out of reach
        refused,          // a lock file cannot be trusted (see problem())
    };
    enum class Request {
        activate, // a later start brings the running one forward
        none,     // a later start only leaves (in the background, or started by the bus)
    };

    // `bus` may be disconnected: the folder locks alone then keep a second instance away.
    SingleInstance(QString dataFolder, QString stateFolder, QDBusConnection bus,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // On the session bus, with the user's reminder-state folder.
    static std::unique_ptr<SingleInstance> forUser(const QString& dataFolder,
                                                   const Environment& environment);

    // The well-known name on the bus.
    static QString busName();

    // Becomes the user's instance and takes its folders, or hands `request` to the running
    // one. Needs no application object, so a later start leaves before it connects to the
    // display. A data folder that does not exist yet is taken by the instance as it creates
    // it; the reminder-state folder is made here.
    Role claim(Request request = Request::activate);

    // What the instance serves on the bus; its signals carry the requests.
    ApplicationService& service() const { return *m_service; }
    const QString& dataFolder() const { return m_dataLock.folder(); }
    const QString& stateFolder() const { return m_stateLock.folder(); }
    // After a hand-over to an instance that runs on another data folder: that folder, as it
    // names it. Empty otherwise.
    const QString& otherDataFolder() const { return m_otherDataFolder; }
    // After `refused`: why, naming the file and the fix.
    const QString& problem() const { return m_problem; }

private:
    enum class HandOver { answered, gone, silent };
    HandOver handOver(const QDeadlineTimer& patience);
    Role takeFolders(Request request);
    void releaseName();

    DataFolderLock m_dataLock;
    DataFolderLock m_stateLock;
    QDBusConnection m_bus;
    ApplicationService* m_service;
    bool m_registered = false;
    bool m_ownsName = false;
    QString m_otherDataFolder;
    QString m_problem;
};

} // namespace kelmo
