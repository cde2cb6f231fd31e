/*
 * Keeps reminders in a file, delivers each through the desktop server when its moment comes, and
 * answers the `NotificationCenter` calls later on the event loop. State is split three ways.
 * `m_pending` holds requests not yet due, `m_carried` holds requests that came due in an earlier
 * run, and `m_deliveries` holds what is queued for or in flight to the server. `check()` moves due
 * requests through `CatchUp` into deliveries and sends those whose retry time has come. `send()`
 * learns once per server whether it reads markup, `notify()` calls `Notify`, and `delivered()`
 * removes or reschedules the delivery. Every change goes through `markDirty()`, which queues one
 * `flush()` per event-loop turn to write the file, answer waiting callers and re-arm the
 * single-shot timer.
 */
#include "state/notifications/LocalNotificationService.h"

#include "state/notifications/CatchUp.h"
#include "state/notifications/DesktopNotifications.h"
#include "state/notifications/ShownNotifications.h"
#include "state/notifications/TriggerMoment.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimeZone>
#include <algorithm>

namespace kelmo {

namespace {

const QString noServerFailure = QStringLiteral("未找到桌面通知服务，无法开启通知。");
const QString silentServerFailure = QStringLiteral("桌面通知服务没有响应，无法开启通知。");
const QString noBusFailure = QStringLiteral("未连接到桌面会话总线，无法开启通知。");
const QString notAuthorizedFailure = QStringLiteral("通知尚未开启，无法安排提醒。");
const QString invalidMomentFailure = QStringLiteral("提醒的日期或时间无效，无法安排提醒。");
const QString repeatingFailure = QStringLiteral("不支持重复的提醒。");

// After a failed delivery the next try waits 15 s, then twice as long each time, up to 5 min.
qint64 retryDelayMs(int failures) {
    constexpr qint64 firstMs = 15'000;
    constexpr qint64 longestMs = 300'000;
    // `failures` counts from 1: one failure gives 15 s, two give 30 s, then 60, 120 and 240 s; six
    // or more would give 480 s and are held at 300 s. Capping the shift at 5 keeps it small.
    return std::min(longestMs, firstMs << std::min(failures - 1, 5));
}

} // namespace

// Uses the session bus and the default probe timeout.
std::shared_ptr<NotificationCenter> makeLocalNotificationService(const QString& stateDirectory,
                                                                 std::shared_ptr<Clock> clock) {
    return std::make_shared<LocalNotificationService>(stateDirectory, std::move(clock),
                                                      QDBusConnection::sessionBus());
}

LocalNotificationService::LocalNotificationService(const QString& stateDirectory,
                                                   std::shared_ptr<Clock> clock,
                                                   QDBusConnection bus,
                                                   std::chrono::milliseconds probeTimeout,
                                                   QObject* parent)
    : QObject(parent), m_file(stateDirectory), m_clock(std::move(clock)), m_bus(std::move(bus)),
      m_probeTimeout(probeTimeout) {
    // The path of a set-aside file and any load problem are only kept here, to be reported through
    // `setAsidePath()` and `problem()`.
    auto loaded = m_file.load();
    m_setAsidePath = loaded.setAsidePath;
    m_problem = loaded.problem;
    m_authorization = loaded.record.authorization;
    m_pending = loaded.record.pending;
    // Due requests the file kept, single ones and those a summary stood for alike, wait in
    // `m_carried`, so the first `check()` sorts them again by today's rules.
    m_carried = loaded.record.delivering;

    // `m_shown` is a child object, deleted with this service. Its changes mark the file dirty, and
    // a click on a shown notification reaches the response handler if one is set.
    m_shown = new ShownNotifications(m_bus, loaded.record.shown, this);
    connect(m_shown, &ShownNotifications::changed, this, &LocalNotificationService::markDirty);
    connect(m_shown, &ShownNotifications::opened, this, [this](const NotificationRequest& request) {
        if (m_responseHandler)
            m_responseHandler(request);
    });

    // Single-shot: `arm()` starts it again after every check, delivery result and flush, with the
    // wait until the next thing to do.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LocalNotificationService::check);

    // A server that comes (back) onto the bus gets what is waiting at once; another server
    // may read bodies differently, so it is asked again.
    auto* watcher = new QDBusServiceWatcher(DesktopNotifications::serviceName, m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &LocalNotificationService::serverChanged);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &LocalNotificationService::retryNow);

    // Writes pending changes as the application quits, in case the queued flush does not get to
    // run.
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this,
                &LocalNotificationService::flush);

    // Moves whatever came due while no instance ran out of reach of the first withdrawal.
    check();
}

LocalNotificationService::~LocalNotificationService() {
    // The answers still waiting are dropped: whoever asked may be going away too.
    if (m_dirty)
        writeFile();
}

void LocalNotificationService::getNotificationSettings(
    std::function<void(AuthorizationStatus)> answer) {
    // The status is captured when the call is made, so a grant that lands before the queued answer
    // runs is not reflected in it.
    post([answer = std::move(answer), status = m_authorization] { answer(status); });
}

void LocalNotificationService::requestAuthorization(
    int, std::function<void(bool, std::optional<QString>)> answer) {
    // Even without a bus the answer is queued, not given inside the call.
    if (!m_bus.isConnected()) {
        post([answer = std::move(answer)] { answer(false, noBusFailure); });
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(
        DesktopNotifications::probe(m_bus, int(m_probeTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, answer = std::move(answer)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // `NoReply` and `Timeout` mean a server that did not answer in time; any other
                // error is reported as no server at all.
                if (call->isError()) {
                    // Not the user's refusal: an earlier permission stays as it was.
                    const auto type = call->error().type();
                    const bool silent = type == QDBusError::NoReply || type == QDBusError::Timeout;
                    answer(false, silent ? silentServerFailure : noServerFailure);
                    return;
                }
                // Only a change of status is written, so repeated grants cost no write.
                if (m_authorization != AuthorizationStatus::authorized) {
                    m_authorization = AuthorizationStatus::authorized;
                    markDirty();
                }
                answer(true, std::nullopt);
            });
}

// Clears only requests not yet due; due requests still waiting for the desktop stay.
void LocalNotificationService::removeAllPendingNotificationRequests() {
    m_pending.clear();
    markDirty();
}

void LocalNotificationService::removePendingNotificationRequests(const QStringList& identifiers) {
    const auto named = [&](const NotificationRequest& request) {
        return std::any_of(identifiers.begin(), identifiers.end(), [&](const QString& name) {
            return isNamedBy(request.identifier, name);
        });
    };
    // The state names a request only when its item is deleted: a reminder that came due but
    // still waits for the desktop is dropped too, so that no reminder of a deleted item shows.
    // Withdrawing everything leaves those alone: it is a re-plan, not the user's wish.
    qsizetype removed = m_pending.removeIf(named) + m_carried.removeIf(named);
    // A summary is made afresh each time it is sent, so it no longer counts what was withdrawn.
    for (Delivery& delivery : m_deliveries)
        removed += delivery.covers.removeIf(named);
    // A delivery whose covered requests were all withdrawn is removed. If it was in flight, its
    // reply later finds no delivery in `delivered()` and changes nothing there.
    m_deliveries.removeIf([](const Delivery& delivery) { return delivery.covers.isEmpty(); });
    // Nothing is written when no identifier matched.
    if (removed == 0)
        return;
    markDirty();
}

void LocalNotificationService::addNotificationRequest(
    const NotificationRequest& request, std::function<void(std::optional<QString>)> answer) {
    std::optional<QString> refusal;
    // The checks run in this order, so an unauthorised service reports that first, even for a
    // repeating or invalid request.
    if (m_authorization != AuthorizationStatus::authorized)
        refusal = notAuthorizedFailure;
    else if (request.repeats)
        refusal = repeatingFailure;
    else if (request.identifier.isEmpty() || !triggerMoment(request.trigger, QTimeZone::utc()))
        refusal = invalidMomentFailure;
    if (refusal) {
        post([answer = std::move(answer), refusal] { answer(refusal); });
        return;
    }

    // Only `m_pending` is searched. A pending request with the same identifier is replaced where
    // it stands and keeps its place in the order.
    const auto same = std::find_if(m_pending.begin(), m_pending.end(), [&](const auto& pending) {
        return pending.identifier == request.identifier;
    });
    if (same != m_pending.end())
        *same = request;
    else
        m_pending.append(request);
    // The answer waits for the next `flush()` and receives that write's failure, so the caller
    // learns whether the request reached the disk.
    m_waitingForWrite.append(std::move(answer));
    markDirty();
}

void LocalNotificationService::setResponseHandler(
    std::function<void(const NotificationRequest&)> handler) {
    m_responseHandler = std::move(handler);
}

const QList<ShownNotification>& LocalNotificationService::shownNotifications() const {
    return m_shown->all();
}

QList<NotificationRequest> LocalNotificationService::undeliveredRequests() const {
    QList<NotificationRequest> requests = m_carried;
    for (const auto& delivery : m_deliveries)
        requests.append(delivery.covers);
    return requests;
}

void LocalNotificationService::check() {
    const QDateTime now = m_clock->now();
    const QTimeZone zone = m_clock->calendar().timeZone();
    // `std::exchange` empties `m_carried`, so carried requests are sorted only once.
    QList<NotificationRequest> due = std::exchange(m_carried, {});
    m_pending.removeIf([&](const NotificationRequest& request) {
        // A trigger with no moment in this zone counts as due, and `CatchUp::sort` then drops it.
        const auto moment = triggerMoment(request.trigger, zone);
        if (moment && *moment > now)
            return false;
        due.append(request);
        return true;
    });
    if (!due.isEmpty()) {
        const CatchUp::Sorted sorted = CatchUp::sort(due, now, zone);
        for (const auto& request : sorted.alone)
            enqueue(request);
        if (!sorted.together.isEmpty())
            enqueueSummary(sorted.together);
        markDirty();
    }
    // Sends every delivery that is not in flight and whose retry deadline is unset or has passed;
    // deliveries just queued above have no deadline and go at once.
    for (auto& delivery : m_deliveries)
        if (!delivery.inFlight && (!delivery.retry || delivery.retry->hasExpired()))
            send(delivery);
    // After an earlier failed write, a flush is queued again, so each tick retries the file.
    if (m_dirty && !m_flushQueued)
        markDirty();
    arm();
}

void LocalNotificationService::enqueue(const NotificationRequest& request) {
    Delivery delivery;
    delivery.request = request;
    delivery.covers = {request};
    // The serial lets a reply find its delivery later; a reference into the list would not survive
    // appends and removals.
    delivery.serial = m_nextSerial++;
    m_deliveries.append(std::move(delivery));
}

// One summary at a time: one that waits for the desktop takes the newcomers in.
void LocalNotificationService::enqueueSummary(const QList<NotificationRequest>& requests) {
    // Only a summary not yet in flight can grow. One already sent shows a fixed count, so
    // newcomers start another summary.
    const auto waiting = std::find_if(m_deliveries.begin(), m_deliveries.end(),
                                      [](const auto& d) { return d.summary && !d.inFlight; });
    Delivery* delivery = nullptr;
    if (waiting != m_deliveries.end()) {
        delivery = &*waiting;
    } else {
        m_deliveries.append(Delivery{});
        delivery = &m_deliveries.last();
        delivery->summary = true;
        delivery->serial = m_nextSerial++;
    }
    delivery->covers.append(requests);
}

void LocalNotificationService::send(Delivery& delivery) {
    delivery.inFlight = true;
    // A summary's text is rebuilt at every send, so its count and its "today" wording follow what
    // it covers at that moment.
    if (delivery.summary)
        delivery.request =
            CatchUp::summary(delivery.covers, m_clock->now(), m_clock->calendar().timeZone());
    // Once the server's reading of markup is known, the call goes out at once; otherwise the
    // delivery waits for the capability answer.
    if (m_bodyMarkup) {
        notify(delivery);
        return;
    }
    delivery.awaitingServer = true;
    askCapabilities();
}

void LocalNotificationService::notify(Delivery& delivery) {
    auto* watcher = new QDBusPendingCallWatcher(
        DesktopNotifications::show(m_bus, delivery.request, m_bodyMarkup.value_or(true)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, serial = delivery.serial,
             request = delivery.request](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // Only a notification the server accepted is remembered, under the id in its
                // reply, so that a later click can be matched.
                if (!call->isError())
                    m_shown->remember(call->reply(), request);
                delivered(serial, !call->isError());
            });
}

// A body is read as markup by some servers and as plain text by others; an item's title,
// possibly from an imported file, must show as written on both.
void LocalNotificationService::askCapabilities() {
    // At most one capability query runs at a time; later deliveries only set `awaitingServer`, and
    // the same answer serves them.
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    auto* watcher = new QDBusPendingCallWatcher(DesktopNotifications::capabilities(m_bus), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation = m_serverGeneration](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                m_askingCapabilities = false;
                const QDBusPendingReply<QStringList> reply = *call;
                const bool waiting = std::any_of(m_deliveries.begin(), m_deliveries.end(),
                                                 [](const auto& d) { return d.awaitingServer; });
                // An answer from a server that has since lost the name is discarded; if deliveries
                // still wait, the new owner is asked.
                if (generation != m_serverGeneration) {
                    if (waiting)
                        askCapabilities();
                    return;
                }
                // A failed query leaves `m_bodyMarkup` unset, so the next send asks again.
                if (!reply.isError())
                    m_bodyMarkup =
                        reply.value().contains(DesktopNotifications::bodyMarkupCapability);
                for (Delivery& delivery : m_deliveries) {
                    if (!delivery.awaitingServer)
                        continue;
                    delivery.awaitingServer = false;
                    // A failed query counts as a failed delivery for every waiting one, and each
                    // then backs off on its own schedule.
                    if (reply.isError())
                        failed(delivery);
                    else
                        notify(delivery);
                }
                arm();
            });
}

// Runs on every change of owner, including the name vanishing; the next send asks whoever holds
// the name then.
void LocalNotificationService::serverChanged() {
    m_bodyMarkup.reset();
    ++m_serverGeneration;
}

void LocalNotificationService::delivered(quint64 serial, bool succeeded) {
    const auto it =
        std::find_if(m_deliveries.begin(), m_deliveries.end(),
                     [&](const Delivery& delivery) { return delivery.serial == serial; });
    if (it == m_deliveries.end())
        return;
    if (succeeded) {
        // A removed delivery drops out of `undeliveredRequests()`, so the next write forgets it.
        m_deliveries.erase(it);
        markDirty();
    } else {
        // A failure changes nothing the file stores (retry deadlines are not saved), so nothing is
        // marked dirty.
        failed(*it);
    }
    arm();
}

// The server may be restarting or briefly gone: the delivery is kept, and tried again later.
void LocalNotificationService::failed(Delivery& delivery) {
    delivery.inFlight = false;
    ++delivery.failures;
    // The deadline is counted from now.
    delivery.retry = QDeadlineTimer(retryDelayMs(delivery.failures), Qt::PreciseTimer);
}

// Connected to the server's registration: every backoff is cleared, so every waiting delivery is
// sent at once.
void LocalNotificationService::retryNow() {
    for (auto& delivery : m_deliveries)
        delivery.retry.reset();
    check();
}

void LocalNotificationService::arm() {
    const QDateTime now = m_clock->now();
    const QTimeZone zone = m_clock->calendar().timeZone();
    std::optional<QDateTime> next;
    const auto consider = [&](const QDateTime& moment) {
        if (!next || moment < *next)
            next = moment;
    };
    for (const auto& request : m_pending)
        consider(triggerMoment(request.trigger, zone).value_or(now));
    for (const auto& delivery : m_deliveries)
        if (!delivery.inFlight)
            consider(delivery.retry ? now.addMSecs(delivery.retry->remainingTime()) : now);
    // A file that could not be written is written again on the next tick.
    if (m_dirty && !m_flushQueued)
        consider(now.addMSecs(longestWaitMs));
    // With nothing pending, waiting or unwritten, the timer stops; a later change arms it again
    // through `flush()`.
    if (!next) {
        m_timer.stop();
        return;
    }
    // The wait is clamped to 0..60 s. A reminder three hours off arms 60 000 ms, and a moment or
    // deadline already past arms 0.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(*next), 0, longestWaitMs);
    m_timer.start(int(wait));
}

// Changes are written (and the timer re-armed) once per turn of the event loop, so that a run
// of the state's scheduler costs one write however many requests it adds.
void LocalNotificationService::markDirty() {
    m_dirty = true;
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    // The queued call runs `flush()` after the current calls return, on this object's thread.
    QMetaObject::invokeMethod(this, &LocalNotificationService::flush, Qt::QueuedConnection);
}

void LocalNotificationService::flush() {
    m_flushQueued = false;
    std::optional<QString> failure;
    // Waiting callers are answered even when nothing was dirty, with no failure.
    if (m_dirty)
        failure = writeFile();
    // Every waiting answer gets the same result. The list is emptied first, so an answer that adds
    // another request is held for the next flush.
    for (const auto& answer : std::exchange(m_waitingForWrite, {}))
        answer(failure);
    // Once per batch of changes: a plan of many additions is not re-planned after each.
    arm();
}

std::optional<QString> LocalNotificationService::writeFile() {
    // Due requests are stored as plain requests, not as deliveries, so a restart sorts them again
    // from scratch.
    NotificationRecord record{m_authorization, m_pending, undeliveredRequests(), m_shown->all()};
    const auto saved = m_file.save(record);
    if (!saved)
        return saved.error();
    // On failure `m_dirty` stays set, so `arm()` keeps a wake-up within `longestWaitMs` and
    // `check()` writes again.
    m_dirty = false;
    return std::nullopt;
}

template <typename Answer> void LocalNotificationService::post(Answer answer) {
    // Answers run later on this object's thread, never inside the calling method; a queued answer
    // is discarded if this object is destroyed first.
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

} // namespace kelmo
