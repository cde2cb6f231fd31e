#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace kelmo {

// A one-line request over a Unix domain socket, for the running instance and a later start of
// the same user. The listener answers `request` with `answer` and signals it; a peer of another
// user, a longer line or any other line is dropped without an answer.
class LocalRequestListener : public QObject {
    Q_OBJECT
public:
    LocalRequestListener(QByteArray request, QByteArray answer, QObject* parent = nullptr);
    ~LocalRequestListener() override;

    // Replaces a socket file left by an instance that died, and makes the new one readable and
    // writable by the user only.
    bool listen(const QString& path);

Q_SIGNALS:
    void requested();

private:
    void acceptPending();
    void serve(int fd);

    QByteArray m_request;
    QByteArray m_answer;
    QString m_path;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

// Sends `request` to the listener at `path` and waits up to `timeoutMs` for `answer`. Needs no
// application object or event loop.
bool sendLocalRequest(const QString& path, const QByteArray& request, const QByteArray& answer,
                      int timeoutMs);

} // namespace kelmo
