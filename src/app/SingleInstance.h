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

// One running instance per data folder. The instance owns the data folder (DataFolderLock)
// from before the data file is read until it ends, so that no second process ever writes it;
// it also holds a lock file and listens on a socket in a runtime folder only this user can
// write, keyed by the data folder. A later start on the same folder hands it a reopen request
// there and leaves. Different data folders run side by side.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,     // this process is the instance for the data folder
        handedOver,  // the running instance took the reopen request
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

    // Takes the data folder, or hands `request` to the instance that holds it. Needs no
    // application object, so a second start leaves before it connects to the display. A
    // folder that does not exist yet is taken by the instance as it creates it.
    Role claim(Request request = Request::reopen);
    // Starts answering reopen requests (after the application object exists). A primary that
    // cannot listen still runs; it only cannot be asked to reopen.
    bool listen();

    const QString& dataFolder() const { return m_folderLock.folder(); }
    // Empty without a runtime folder.
    QString socketPath() const;
    QString lockPath() const;

    // The file-name stem of the lock and socket for `dataFolder`: the application identifier
    // and a digest of the folder's real path (the same folder reached through links gives the
    // same stem, also before it exists).
    static QString nameFor(const QString& dataFolder);

Q_SIGNALS:
    void reopenRequested();

private:
    enum class InstanceLock { held, busy, none };
    InstanceLock takeInstanceLock();
    RequestOutcome handOver(const QDeadlineTimer& patience) const;

    DataFolderLock m_folderLock;
    QStringList m_runtimeFolders;
    QString m_name;
    int m_lockFd = -1;
    int m_boundFd = -1;
    LocalRequestListener* m_listener = nullptr;
};

} // namespace kelmo
