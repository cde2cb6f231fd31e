#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <memory>

namespace kelmo::test {

// One Notify call as the server received it.
struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
    // The number the server answered with.
    uint id = 0;
};

// A desktop notification server (org.freedesktop.Notifications) on the session bus, with a
// connection and a thread of its own, so that it answers like a separate process would, also
// while the test's thread waits. It records every Notify call.
class FakeNotificationServer {
public:
    FakeNotificationServer();
    ~FakeNotificationServer();
    FakeNotificationServer(const FakeNotificationServer&) = delete;
    FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

    // Takes the server's name on the bus; false when another owner holds it.
    bool start();
    // Releases the name and leaves the bus, as a server that quits.
    void stop();
    bool running() const { return !m_connectionName.isEmpty(); }

    // While set, Notify answers with an error (and the call is not recorded as shown).
    void setFailing(bool failing);
    // While set, the server takes calls and never answers them, as a hung server.
    void setSilent(bool silent);
    // While set, the server advertises "body-markup": it reads bodies as markup.
    void setBodyMarkup(bool markup);

    // Notifications shown so far, in order.
    QList<NotifyCall> shown() const;
    // Notify calls answered with an error.
    int rejected() const;

    // Signals what a click on notification `id` signals: ActionInvoked with `action`, sent by
    // the server that owns the name.
    void invokeAction(uint id, const QString& action = QStringLiteral("default"));
    // Signals NotificationClosed for `id` with `reason` (1 expired, 2 dismissed, 3 closed).
    void closeNotification(uint id, uint reason);
    // The same ActionInvoked sent from another connection, which does not own the name.
    static void invokeActionAsImpostor(uint id, const QString& action = QStringLiteral("default"));

    // Returns once every message sent on the session bus before the call has reached whoever
    // it was for, and what came back of it has been handled on this thread: a call over the
    // session bus that the server (or, while it is away, the bus itself) answers only after
    // them. What did not happen by then does not happen without a new cause, so a test can
    // say "nothing arrived" without waiting for a while.
    static void settle();

    struct Record {
        mutable QMutex mutex;
        QList<NotifyCall> shown;
        int rejected = 0;
        uint lastId = 0;
        bool failing = false;
        bool silent = false;
        bool bodyMarkup = false;
    };

private:
    std::shared_ptr<Record> m_record = std::make_shared<Record>();
    QThread m_thread;
    QObject* m_object = nullptr;
    QString m_connectionName;
};

} // namespace kelmo::test
