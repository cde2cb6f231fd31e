#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace kelmo {

// A one-line request over a Unix domain socket, for the running instance and a later start of
// the same user. The listener answers `request` with `answer` (a whole line) and signals it; a
// peer of another user, a line longer than 64 bytes or any other line is dropped without an
// answer.
class LocalRequestListener : public QObject {
    Q_OBJECT
public:
    LocalRequestListener(QByteArray request, QByteArray answer, QObject* parent = nullptr);
    ~LocalRequestListener() override;

    // Replaces a socket file left by an instance that died, and makes the new one readable and
    // writable by the user only.
    bool listen(const QString& path);
    // Serves a socket made by bindLocalSocket (the listener owns it from now on).
    void adopt(int fd, const QString& path);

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

// A listening socket at `path`, made before any event loop exists, so that requests that come
// early wait in its queue; -1 when it cannot be made. Replaces a socket file left by an instance
// that died; the caller must be the only one who may listen there.
int bindLocalSocket(const QString& path);

enum class RequestOutcome {
    answered,        // the listener gave the expected answer
    nobodyListening, // no socket there, or nothing behind it
    stranger,        // the socket or the process behind it belongs to another user
    noAnswer,        // connected, but no (or another) answer in time
};

// Sends `request` to the listener at `path` and waits up to `timeoutMs` for the line `answer`,
// or `answer`, a space and a detail (which goes to `detail`; up to 16 KiB, enough for a
// percent-encoded path). Only a socket of this user, served by a process of this user, is
// spoken to. Needs no application object or event loop.
RequestOutcome sendLocalRequest(const QString& path, const QByteArray& request,
                                const QByteArray& answer, int timeoutMs,
                                QByteArray* detail = nullptr);

// Whether a listener of this user takes connections at `path` (`answered`), asking it nothing.
RequestOutcome probeLocalListener(const QString& path, int timeoutMs);

} // namespace kelmo
