#pragma once

#include "app/LocalRequestChannel.h"
#include "state/Environment.h"
#include "storage/DataFolderLock.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace kelmo {

class LocalRequestListener;

// One running instance per user: the user's instances would share one reminder record, so a
// later start hands a reopen request to the running one and leaves, whatever data folder it
// was given. The instance holds a lock file and listens on a socket named after the user in a
// runtime folder only this user can write. It also owns its data folder (DataFolderLock) from
// before the data file is read until it ends: a start that cannot reach the running instance
// (another login session, another machine sharing the home folder) may still run, but never
// on a folder that another process holds.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,     // this process is the user's instance
        handedOver,  // the running instance took the reopen request (see otherDataFolder())
        alreadyOpen, // another process owns the data folder and cannot be reached
        running,     // another instance runs and was asked nothing (a start in the background)
    };
    enum class Request {
        reopen, // a later start hands over a reopen request
        none,   // a later start only leaves (a start in the background)
    };

    // The first of `runtimeFolders` holds this instance's lock and socket; a running instance
    // is looked for in all of them. Without one the data folder is still owned, but a later
    // start can only be told that the folder is in use.
    SingleInstance(const QString& dataFolder, QStringList runtimeFolders,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // The runtime folders of this user (see runtimeFolders()).
    static std::unique_ptr<SingleInstance> forDataFolder(const QString& dataFolder,
                                                         const Environment& environment,
                                                         QObject* parent = nullptr);

    // Becomes the user's instance and takes the data folder, or hands `request` to the running
    // instance. Needs no application object, so a second start leaves before it connects to the
    // display. A folder that does not exist yet is taken by the instance as it creates it.
    Role claim(Request request = Request::reopen);
    // Starts answering reopen requests (after the application object exists). A primary that
    // cannot listen still runs; it only cannot be asked to reopen.
    bool listen();

    const QString& dataFolder() const { return m_folderLock.folder(); }
    // After a hand-over to an instance that runs on another data folder: that folder, as it
    // names it. Empty otherwise.
    const QString& otherDataFolder() const { return m_otherDataFolder; }
    // Empty without a runtime folder.
    QString socketPath() const;
    QString lockPath() const;

    // The file-name stem of the lock and socket: the application identifier and the user id.
    static QString name();

Q_SIGNALS:
    void reopenRequested();

private:
    enum class InstanceLock { held, busy, none };
    InstanceLock takeInstanceLock();
    RequestOutcome handOver(const QDeadlineTimer& patience);
    bool anotherListens() const;

    DataFolderLock m_folderLock;
    QStringList m_runtimeFolders;
    QString m_name;
    QString m_otherDataFolder;
    int m_lockFd = -1;
    int m_boundFd = -1;
    LocalRequestListener* m_listener = nullptr;
};

} // namespace kelmo
