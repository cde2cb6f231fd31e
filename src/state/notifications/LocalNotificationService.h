#pragma once

#include "state/Clock.h"
#include "state/NotificationCenter.h"
#include "state/notifications/NotificationFile.h"
#include "state/notifications/NotificationRecord.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelmo {

class ShownNotifications;

// The application's own notification service: pending requests and the authorisation status
// persist in a file in `stateDirectory`; each request is delivered once at its moment through
// the desktop's notification server (org.freedesktop.Notifications on the session bus).
std::shared_ptr<NotificationCenter> makeLocalNotificationService(const QString& stateDirectory,
                                                                 std::shared_ptr<Clock> clock);

// Lives on the thread that creates it (the UI thread); every answer is queued to that thread's
// event loop, never given inside the call. Requests whose moment passed while no instance ran
// are delivered as soon as an instance is constructed, by the catch-up rules (CatchUp): none
// older than a week, earlier days' and many at once as one notification that says how many.
class LocalNotificationService final : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    // How long the server may take to answer a permission request, unless told otherwise.
    static constexpr std::chrono::milliseconds defaultProbeTimeout{4'000};

    // Moments are read on `clock`, in its calendar's zone at every planning step, so that a
    // change of the system zone moves them; the desktop is reached on `bus`, and a server that
    // stays silent for `probeTimeout` is taken for none when asked for permission.
    LocalNotificationService(const QString& stateDirectory, std::shared_ptr<Clock> clock,
                             QDBusConnection bus,
                             std::chrono::milliseconds probeTimeout = defaultProbeTimeout,
                             QObject* parent = nullptr);
    ~LocalNotificationService() override;

    void getNotificationSettings(std::function<void(AuthorizationStatus)> answer) override;
    void requestAuthorization(
        int options,
        std::function<void(bool granted, std::optional<QString> failure)> answer) override;
    void removeAllPendingNotificationRequests() override;
    void removePendingNotificationRequests(const QStringList& identifiers) override;
    void
    addNotificationRequest(const NotificationRequest& request,
                           std::function<void(std::optional<QString> failure)> answer) override;
    void setResponseHandler(std::function<void(const NotificationRequest&)> handler) override;

    AuthorizationStatus authorizationStatus() const { return m_authorization; }
    // Requests whose moment has not come, in the order they were added.
    const QList<NotificationRequest>& pendingRequests() const { return m_pending; }
    // Requests whose moment has come and that the desktop has not acknowledged yet.
    QList<NotificationRequest> undeliveredRequests() const;
    // Notifications the desktop showed that the user may still open, oldest first.
    const QList<ShownNotification>& shownNotifications() const;
    QString filePath() const { return m_file.path(); }
    // Where a damaged file found at construction was moved.
    const std::optional<QString>& setAsidePath() const { return m_setAsidePath; }
    std::optional<QString> problem() const override { return m_problem; }

    // Reads the clock and the zone again and re-plans every moment; the timer does so at least
    // once a minute anyway, this is for a known change (resume, a new zone).
    void replan() { check(); }

    // The timer is never armed further ahead, so that a suspended machine or a changed clock or
    // zone delays a delivery by at most this much.
    static constexpr int longestWaitMs = 60'000;

private:
    struct Delivery {
        // What the desktop is asked to show: one request as it is, or a summary of several.
        NotificationRequest request;
        // The requests it stands for, kept in the file until the desktop has shown them.
        QList<NotificationRequest> covers;
        bool summary = false;
        quint64 serial = 0;
        bool inFlight = false;
        // In flight, but first waiting to learn whether the server reads bodies as markup.
        bool awaitingServer = false;
        int failures = 0;
        // Measured on the monotonic clock, so that a change of the wall clock cannot postpone it.
        std::optional<QDeadlineTimer> retry;
    };

    void check();
    void enqueue(const NotificationRequest& request);
    void enqueueSummary(const QList<NotificationRequest>& requests);
    void send(Delivery& delivery);
    void notify(Delivery& delivery);
    void askCapabilities();
    void serverChanged();
    void delivered(quint64 serial, bool succeeded);
    void failed(Delivery& delivery);
    void retryNow();
    void arm();
    void markDirty();
    void flush();
    std::optional<QString> writeFile();
    template <typename Answer> void post(Answer answer);

    NotificationFile m_file;
    std::shared_ptr<Clock> m_clock;
    QDBusConnection m_bus;
    std::chrono::milliseconds m_probeTimeout;
    AuthorizationStatus m_authorization = AuthorizationStatus::notDetermined;
    QList<NotificationRequest> m_pending;
    QList<Delivery> m_deliveries;
    // Requests the file says came due in an earlier run and were not shown; sorted by the
    // first check like any other due request.
    QList<NotificationRequest> m_carried;
    quint64 m_nextSerial = 1;
    // Whether the server that holds the name reads bodies as markup; asked before the first
    // delivery to it, and again whenever the name changes owner.
    std::optional<bool> m_bodyMarkup;
    bool m_askingCapabilities = false;
    // Counts changes of owner, so that an answer from a server that has since gone is not
    // taken for its successor's.
    quint64 m_serverGeneration = 0;
    std::optional<QString> m_setAsidePath;
    std::optional<QString> m_problem;
    QTimer m_timer;
    bool m_dirty = false;
    bool m_flushQueued = false;
    QList<std::function<void(std::optional<QString>)>> m_waitingForWrite;
    ShownNotifications* m_shown = nullptr;
    std::function<void(const NotificationRequest&)> m_responseHandler;
};

} // namespace kelmo
