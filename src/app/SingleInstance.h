#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLockFile;

namespace kelmo {

class LocalRequestListener;

// Keeps one running instance per user. The first process holds a lock file and listens on a
// local socket beside it in $XDG_RUNTIME_DIR; a later process hands it a reopen request over
// that socket and leaves.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,    // this process is the running instance
        handedOver, // the running instance took the reopen request
        unanswered, // another instance holds the lock but did not answer
    };

    // `name` names the socket and lock file (application identifier and user id).
    explicit SingleInstance(QString directory, QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The runtime directory ($XDG_RUNTIME_DIR, else the temporary folder) and a name made of
    // the application identifier and the user id.
    static std::unique_ptr<SingleInstance> forCurrentUser(QObject* parent = nullptr);

    // Takes the lock, or hands a reopen request to the instance that holds it. Needs no
    // application object, so a second start leaves before it connects to the display.
    Role claim();
    // Starts answering reopen requests (after the application object exists). A primary that
    // cannot listen still runs; it only cannot be asked to reopen.
    bool listen();
    QString socketPath() const;

Q_SIGNALS:
    void reopenRequested();

private:
    bool handOver();

    QString m_directory;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    LocalRequestListener* m_listener = nullptr;
};

} // namespace kelmo
