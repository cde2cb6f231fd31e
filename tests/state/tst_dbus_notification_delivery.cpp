/*
 * Checks LocalNotificationService delivering reminders over the session D-Bus to a
 * FakeNotificationServer. Fixture holds a clock whose moment and zone the tests move by hand, a
 * temporary folder for notifications.json, and the fake server; step() sets the moment and calls
 * replan() as the service's timer would. The tests cover trigger moments across zones and clock
 * changes, delivery exactly once at the moment, withdrawal, catch-up at start, and retries when
 * the server is absent or refuses. They also cover escaping for markup-reading servers and
 * replanning after a change of zone. The "pending" and "delivering" arrays in the saved file are
 * read to confirm that delivered requests leave the record.
 */
#include "state/AppState.h"
#include "state/notifications/LocalNotificationService.h"
#include "state/notifications/NotificationFile.h"
#include "state/notifications/TriggerMoment.h"
#include "support/FakeNotificationServer.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kelmo;
using kelmo::test::FakeNotificationServer;

namespace {

// Shanghai keeps one offset all year, UTC+8. New York changes between UTC-5 and UTC-4, which the
// clock-change tests need.
const QTimeZone shanghai("Asia/Shanghai");
const QTimeZone newYork("America/New_York");

NotificationRequest reminder(const QString& id, TriggerComponents when,
                             const QString& title = QStringLiteral("日程提醒")) {
    // The body is a fixed prefix followed by the id, so bodies() of the shown calls tells which
    // requests were delivered. The map pairs itemID with the id.
    return {id,   title, QStringLiteral("提醒 ") + id, true, {{QStringLiteral("itemID"), id}},
            when, false};
}

// 09:00 on 1 May 2025.
constexpr TriggerComponents mayDay{2025, 5, 1, 9, 0};

struct Fixture {
    // serviceClock starts as the same FixedClock, so moving clock->moment moves what the service
    // reads, unless a test swaps serviceClock before makeService.
    explicit Fixture(const QDateTime& start, const QTimeZone& zone = shanghai)
        : clock(std::make_shared<test::FixedClock>(start, zone)), serviceClock(clock) {}
    // The clock moves on to `moment` and the service looks at it, as its timer would then.
    void step(LocalNotificationService& service, const QDateTime& moment) {
        clock->moment = moment;
        // Calls replan directly, so the test chooses the exact moment instead of waiting in real
        // time.
        service.replan();
    }
    std::unique_ptr<LocalNotificationService> makeService() {
        // Every service uses the fixture's folder, so one made later reads the file an earlier one
        // saved.
        return std::make_unique<LocalNotificationService>(directory.path(), serviceClock,
                                                          QDBusConnection::sessionBus());
    }
    void authorize(LocalNotificationService& service) {
        bool granted = false;
        // Asks for alert and sound. QTRY_VERIFY runs the event loop until the callback answers
        // yes, or fails after its timeout.
        service.requestAuthorization(
            alertOption | soundOption,
            [&](bool answer, std::optional<QString>) { granted = answer; });
        QTRY_VERIFY(granted);
    }
    QJsonObject file() const {
        QFile file(QDir(directory.path()).filePath("notifications.json"));
        // If the file cannot be opened the result is an empty object, and value(...).toArray() of
        // a missing key is empty too.
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The moment and the zone the service reads; they stand still unless a test moves them.
    std::shared_ptr<test::FixedClock> clock;
    // What the services made here read: `clock`, unless a test gives them another.
    std::shared_ptr<Clock> serviceClock;
    QTemporaryDir directory;
    FakeNotificationServer server;
};

// Keeps the bodies in delivery order, so comparisons check the order as well as the set.
QStringList bodies(const QList<kelmo::test::NotifyCall>& calls) {
    QStringList result;
    for (const auto& call : calls)
        result << call.body;
    return result;
}

} // namespace

class NotificationDeliveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void triggerMoments_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<TriggerComponents>("trigger");
        QTest::addColumn<QDateTime>("moment");

        const auto utc = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
        };
        // 09:00 EDT (UTC-4) on the day of the spring change is 13:00 UTC. The day before is still
        // standard time (UTC-5), so the same 09:00 is 14:00 UTC.
        QTest::newRow("day of the spring change")
            << QByteArray("America/New_York") << TriggerComponents{2024, 3, 10, 9, 0}
            << utc(2024, 3, 10, 13, 0);
        QTest::newRow("day before it")
            << QByteArray("America/New_York") << TriggerComponents{2024, 3, 9, 9, 0}
            << utc(2024, 3, 9, 14, 0);
        // Clocks are back at UTC-5 by 09:00 on 3 November, so 09:00 is 14:00 UTC.
        QTest::newRow("day of the autumn change")
            << QByteArray("America/New_York") << TriggerComponents{2024, 11, 3, 9, 0}
            << utc(2024, 11, 3, 14, 0);
        // 02:30 on 10 March does not exist, because clocks jump from 02:00 to 03:00. The moment is
        // 03:00 EDT, which is 07:00 UTC, and the next row maps 02:00 there as well.
        QTest::newRow("skipped hour: first instant after the gap")
            << QByteArray("America/New_York") << TriggerComponents{2024, 3, 10, 2, 30}
            << utc(2024, 3, 10, 7, 0);
        QTest::newRow("start of the skipped hour")
            << QByteArray("America/New_York") << TriggerComponents{2024, 3, 10, 2, 0}
            << utc(2024, 3, 10, 7, 0);
        // 01:30 happens twice on 3 November. The first time is still EDT (UTC-4), so 05:30 UTC.
        QTest::newRow("repeated hour: first occurrence")
            << QByteArray("America/New_York") << TriggerComponents{2024, 11, 3, 1, 30}
            << utc(2024, 11, 3, 5, 30);
        // Lord Howe moves by half an hour, from 02:00 straight to 02:30 at UTC+11. So 02:15
        // becomes 02:30 local, which is 15:30 UTC on the previous day.
        QTest::newRow("half-hour change")
            << QByteArray("Australia/Lord_Howe") << TriggerComponents{2024, 10, 6, 2, 15}
            << utc(2024, 10, 5, 15, 30);
        // 07:00 at UTC+8 is 23:00 UTC on the previous day, here across the turn of the year.
        QTest::newRow("zone east of UTC, previous UTC day")
            << QByteArray("Asia/Shanghai") << TriggerComponents{2025, 1, 1, 7, 0}
            << utc(2024, 12, 31, 23, 0);
        QTest::newRow("leap day") << QByteArray("Asia/Shanghai")
                                  << TriggerComponents{2028, 2, 29, 9, 0} << utc(2028, 2, 29, 1, 0);
        // An invalid expected QDateTime means triggerMoment must give no value for these
        // components.
        QTest::newRow("no 29 February")
            << QByteArray("Asia/Shanghai") << TriggerComponents{2027, 2, 29, 9, 0} << QDateTime();
        QTest::newRow("month 13") << QByteArray("Asia/Shanghai")
                                  << TriggerComponents{2025, 13, 1, 9, 0} << QDateTime();
        QTest::newRow("hour 24") << QByteArray("Asia/Shanghai")
                                 << TriggerComponents{2025, 5, 1, 24, 0} << QDateTime();
        // A year of 2^40 does not fit in an int and must give no moment rather than wrap around.
        QTest::newRow("year beyond every int")
            << QByteArray("Asia/Shanghai") << TriggerComponents{qint64(1) << 40, 5, 1, 9, 0}
            << QDateTime();
    }
    void triggerMoments() {
        QFETCH(QByteArray, zone);
        QFETCH(TriggerComponents, trigger);
        QFETCH(QDateTime, moment);
        const auto computed = triggerMoment(trigger, QTimeZone(zone));
        QCOMPARE(computed.has_value(), moment.isValid());
        if (computed)
            QCOMPARE(computed->toUTC(), moment);
    }

    void deliversOnceAtItsMomentWithTheDesktopHints() {
        // Starts one millisecond before 09:00, so the replan below must not deliver yet.
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 999), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);

        // The outer optional tells whether the callback has run; an inner nullopt means the
        // request was accepted.
        std::optional<std::optional<QString>> answer;
        service->addNotificationRequest(reminder("A", mayDay, QStringLiteral("今天有人过生日")),
                                        [&](std::optional<QString> failure) { answer = failure; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::nullopt);
        service->replan();
        // settle is called before each check that something was not shown, so a late call would be
        // seen rather than missed.
        FakeNotificationServer::settle();
        QVERIFY(f.server.shown().isEmpty());

        f.step(*service, QDateTime(QDate(2025, 5, 1), QTime(9, 0), shanghai));
        QTRY_COMPARE(f.server.shown().size(), 1);
        const auto call = f.server.shown().constFirst();
        QCOMPARE(call.appName, QStringLiteral("栖页"));
        // replacesId 0 asks the server for a new notification rather than replacing one, and an
        // expireTimeout of -1 leaves the timeout to the server, as the freedesktop Notifications
        // protocol defines them.
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.appIcon, QStringLiteral(KELMO_APP_ID));
        QCOMPARE(call.summary, QStringLiteral("今天有人过生日"));
        QCOMPARE(call.body, QStringLiteral("提醒 A"));
        // Actions come as key and label pairs; "default" is the key the protocol uses for a click
        // on the notification itself.
        QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("打开")}));
        QCOMPARE(call.expireTimeout, -1);
        QCOMPARE(call.hints.value("desktop-entry"), QVariant(QStringLiteral(KELMO_APP_ID)));
        QCOMPARE(call.hints.value("sound-name"), QVariant(QStringLiteral("message-new-instant")));
        // The urgency hint must travel as a byte, the type the protocol gives it; the value 1 is
        // its normal level.
        QCOMPARE(call.hints.value("urgency").metaType(), QMetaType::fromType<uchar>());
        QCOMPARE(call.hints.value("urgency").value<uchar>(), uchar(1));

        // The file tells once the desktop's answer has been taken.
        FakeNotificationServer::settle();
        // Once the answer is taken, both arrays in the file are empty and the service reports
        // nothing pending or undelivered.
        QVERIFY(f.file().value("delivering").toArray().isEmpty());
        QVERIFY(f.file().value("pending").toArray().isEmpty());
        QVERIFY(service->pendingRequests().isEmpty());
        QVERIFY(service->undeliveredRequests().isEmpty());
        // A later step does not deliver the same request again.
        f.step(*service, QDateTime(QDate(2025, 5, 1), QTime(9, 1), shanghai));
        FakeNotificationServer::settle();
        QCOMPARE(f.server.shown().size(), 1);
    }

    // The service's own timer, on a clock that runs: it fires at the moment without being
    // asked to look.
    void theTimerDeliversAtTheMoment() {
        // The fixture's own clock is left unused. serviceClock becomes a RunningClock 200 ms
        // before 09:00, and it must be set before makeService, which reads it. Only the service's
        // timer can then deliver.
        Fixture f{QDateTime()};
        f.serviceClock = std::make_shared<test::RunningClock>(
            QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 800), shanghai), shanghai);
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 A"});
    }

    void notBeforeItsMoment() {
        // 09:00 in New York on the day the clocks go forward is 13:00 UTC: an hour early in
        // standard time, four hours late in UTC.
        const auto utc = [](int hour, int minute, int second, int ms) {
            return QDateTime(QDate(2024, 3, 10), QTime(hour, minute, second, ms), QTimeZone::utc());
        };
        Fixture f(utc(12, 0, 0, 0), newYork);
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        service->addNotificationRequest(reminder("early", {2024, 3, 10, 9, 1}), [](auto) {});
        service->addNotificationRequest(reminder("due", {2024, 3, 10, 9, 0}), [](auto) {});
        // One millisecond before 13:00 UTC (09:00 EDT), nothing is shown.
        f.step(*service, utc(12, 59, 59, 999));
        FakeNotificationServer::settle();
        QVERIFY(f.server.shown().isEmpty());

        f.step(*service, utc(13, 0, 0, 0));
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 due"});
        // At 13:00:59.999 the 09:01 request is still pending, and it shows only at 13:01:00.
        f.step(*service, utc(13, 0, 59, 999));
        FakeNotificationServer::settle();
        QCOMPARE(bodies(f.server.shown()), QStringList{"提醒 due"});
        QCOMPARE(service->pendingRequests().size(), 1);
        QCOMPARE(service->pendingRequests().constFirst().identifier, QStringLiteral("early"));

        f.step(*service, utc(13, 1, 0, 0));
        QTRY_COMPARE(bodies(f.server.shown()), (QStringList{"提醒 due", "提醒 early"}));
    }

    void withdrawnRequestsAreNeverDelivered_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("delivered");
        // Each step is "add" and an id, or "remove" and ids joined by commas, or "remove all".
        QTest::newRow("withdraw one") << QStringList{"add A", "add B", "add C", "remove B"}
                                      << QStringList{"提醒 A", "提醒 C"};
        QTest::newRow("withdraw several")
            << QStringList{"add A", "add B", "add C", "remove A,C"} << QStringList{"提醒 B"};
        QTest::newRow("withdraw all, then plan again")
            << QStringList{"add A", "add B", "remove all", "add C"} << QStringList{"提醒 C"};
        QTest::newRow("withdraw an unknown one")
            << QStringList{"add A", "remove Z"} << QStringList{"提醒 A"};
        // Adding A a second time keeps a single request, delivered once.
        QTest::newRow("adding again delivers once")
            << QStringList{"add A", "add B", "add A"} << QStringList{"提醒 A", "提醒 B"};
    }
    void withdrawnRequestsAreNeverDelivered() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, delivered);
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 500), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        for (const QString& step : steps) {
            // section(' ', 1) keeps everything after the first space: "remove A,C" gives "A,C",
            // and split(',') makes two ids.
            const QString argument = step.section(' ', 1);
            if (step.startsWith("add"))
                service->addNotificationRequest(reminder(argument, mayDay), [](auto) {});
            else if (argument == "all")
                service->removeAllPendingNotificationRequests();
            else
                service->removePendingNotificationRequests(argument.split(','));
        }
        f.step(*service, QDateTime(QDate(2025, 5, 1), QTime(9, 0), shanghai));
        QTRY_COMPARE(bodies(f.server.shown()), delivered);
        FakeNotificationServer::settle();
        // Checked again after settle, so a late extra delivery would fail the test.
        QCOMPARE(bodies(f.server.shown()), delivered);
    }

    void aMissedRequestIsDeliveredAtTheNextStartBeforeAnyWithdrawal() {
        Fixture f(QDateTime(QDate(2025, 5, 2), QTime(12, 0), shanghai));
        // The record is in place before the service is made, so the service reads it at
        // construction.
        QVERIFY(QFile::copy(QStringLiteral(KELMO_TEST_DATA "/notifications-missed.json"),
                            QDir(f.directory.path()).filePath("notifications.json")));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        // What the application state does first once it has the settings.
        service->removeAllPendingNotificationRequests();
        // Yesterday's birthday: not "today", and with its date.
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"5月1日的提醒：妈妈的生日"});
        // The service withdraws everything just after it is made, yet the missed request from the
        // file still shows, as one summary whose title counts the missed items.
        QCOMPARE(f.server.shown().constFirst().summary, QStringLiteral("错过了 1 条提醒"));
        // A summary names no single item, so a click on it has nothing to open.
        QCOMPARE(f.server.shown().constFirst().actions, QStringList());
        // A later replan shows nothing more, and the file no longer holds the request.
        service->replan();
        FakeNotificationServer::settle();
        QCOMPARE(f.server.shown().size(), 1);
        QVERIFY(f.file().value("delivering").toArray().isEmpty());
        QVERIFY(f.file().value("pending").toArray().isEmpty());
    }

    void catchUpAtStart_data() {
        QTest::addColumn<QList<TriggerComponents>>("pending");
        QTest::addColumn<QList<TriggerComponents>>("delivering"); // left over from a run
        QTest::addColumn<QStringList>("shown");                   // title, then body
        QTest::addColumn<QDateTime>("now");
        // Noon on 10 May 2025, unless a row says otherwise.
        const QDateTime noon(QDate(2025, 5, 10), QTime(12, 0), shanghai);
        using Moments = QList<TriggerComponents>;
        // Each trigger is at 09:00 on the given day.
        const auto at = [](qint64 year, qint64 month, qint64 day) {
            return TriggerComponents{year, month, day, 9, 0};
        };
        const QString today = QStringLiteral("今天有人过生日");
        QTest::newRow("due this morning")
            << Moments{at(2025, 5, 10)} << Moments{} << QStringList{today, "提醒 0"} << noon;
        QTest::newRow("three due this morning")
            << Moments{at(2025, 5, 10), at(2025, 5, 10), at(2025, 5, 10)} << Moments{}
            << QStringList{today, "提醒 0", today, "提醒 1", today, "提醒 2"} << noon;
        // Three due today show one by one, but four are folded into one notification whose body
        // lists each on its own line.
        QTest::newRow("four due this morning")
            << Moments(4, at(2025, 5, 10)) << Moments{}
            << QStringList{"今天有 4 条提醒", "今天的提醒：提醒 0\n今天的提醒：提醒 1\n"
                                              "今天的提醒：提醒 2\n今天的提醒：提醒 3"}
            << noon;
        QTest::newRow("missed yesterday")
            << Moments{at(2025, 5, 9)} << Moments{}
            << QStringList{"错过了 1 条提醒", "5月9日的提醒：提醒 0"} << noon;
        // The summary lists missed items by date, not by record order: id 1 (4 May), then id 0 (8
        // May), then id 2 (9 May).
        QTest::newRow("missed on several days, listed by date")
            << Moments{at(2025, 5, 8), at(2025, 5, 4), at(2025, 5, 9)} << Moments{}
            << QStringList{"错过了 3 条提醒", "5月4日的提醒：提醒 1\n5月8日的提醒：提醒 0\n"
                                              "5月9日的提醒：提醒 2"}
            << noon;
        // The limit runs from noon on 10 May back to noon on 3 May. So 09:00 on 3 May is dropped,
        // while 12:01 the same day (id 1) is shown.
        QTest::newRow("a week back is the limit")
            << Moments{at(2025, 5, 3), TriggerComponents{2025, 5, 3, 12, 1}} << Moments{}
            << QStringList{"错过了 1 条提醒", "5月3日的提醒：提醒 1"} << noon;
        QTest::newRow("today's as they are, earlier days' together")
            << Moments{at(2025, 5, 9), at(2025, 5, 10), at(2025, 5, 8)} << Moments{}
            << QStringList{today, "提醒 1", "错过了 2 条提醒",
                           "5月8日的提醒：提醒 2\n5月9日的提醒：提醒 0"}
            << noon;
        // The date carries its year when it is in a year other than now's.
        QTest::newRow("across the turn of the year")
            << Moments{at(2024, 12, 31)} << Moments{}
            << QStringList{"错过了 1 条提醒", "2024年12月31日的提醒：提醒 0"}
            << QDateTime(QDate(2025, 1, 2), QTime(8, 0), shanghai);
        // A run while the clock read year 1 planned these; then the clock was set right.
        QTest::newRow("planned at year 1") << Moments{at(1, 5, 1), at(1, 5, 10), at(2, 5, 10)}
                                           << Moments{} << QStringList{} << noon;
        // A month old: nothing is shown, yet the record is still emptied.
        QTest::newRow("last month's")
            << Moments{at(2025, 4, 10)} << Moments{} << QStringList{} << noon;
        // Ids go on from the pending list, which is empty here, so the delivering items are 0 and
        // 1. Only 9 May (id 0) is recent enough; 1 April is dropped.
        QTest::newRow("left waiting by an earlier run")
            << Moments{} << Moments{at(2025, 5, 9), at(2025, 4, 1)}
            << QStringList{"错过了 1 条提醒", "5月9日的提醒：提醒 0"} << noon;
        Moments many;
        // Days cycle 4 to 9 May, hours 0 to 23, minutes 0 to 59. Since 120 is the least common
        // multiple of 6, 24 and 60, ids 0, 120, 240, 360 and 480 are the first items at 00:00 on 4
        // May. The body lists five and counts the rest: 20000 − 5 = 19995.
        for (int i = 0; i < 20'000; ++i)
            many << TriggerComponents{2025, 5, 4 + i % 6, i % 24, i % 60};
        QTest::newRow("twenty thousand overdue")
            << many << Moments{}
            << QStringList{"错过了 20000 条提醒",
                           "5月4日的提醒：提醒 0\n5月4日的提醒：提醒 120\n5月4日的提醒：提醒 240\n"
                           "5月4日的提醒：提醒 360\n5月4日的提醒：提醒 480\n还有 19995 条"}
            << noon;
    }
    // Whatever the record holds, a start shows at most today's few as they are and one
    // summary for the rest; nothing of another day says "today", nothing older than a week
    // shows at all. Everything it held is done with afterwards.
    void catchUpAtStart() {
        QFETCH(QList<TriggerComponents>, pending);
        QFETCH(QList<TriggerComponents>, delivering);
        QFETCH(QStringList, shown);
        QFETCH(QDateTime, now);
        Fixture f(now);
        NotificationRecord record;
        record.authorization = AuthorizationStatus::authorized;
        int number = 0;
        // One counter runs through pending and then delivering, so an id in the expected text
        // gives that item's position.
        for (const auto& moment : pending)
            record.pending << reminder(QString::number(number++), moment,
                                       QStringLiteral("今天有人过生日"));
        for (const auto& moment : delivering)
            record.delivering << reminder(QString::number(number++), moment,
                                          QStringLiteral("今天有人过生日"));
        // Saved before the service exists, so it is what the service finds at start.
        QVERIFY(NotificationFile(f.directory.path()).save(record));
        QVERIFY(f.server.start());

        auto service = f.makeService();
        // Withdraws everything first, as the application state does at start.
        service->removeAllPendingNotificationRequests();
        const auto texts = [&] {
            QStringList texts;
            for (const auto& call : f.server.shown())
                texts << call.summary << call.body;
            return texts;
        };
        // Once nothing waits for the desktop, nothing more can be shown.
        QTRY_VERIFY(service->undeliveredRequests().isEmpty());
        // Compared only after nothing is undelivered, so an extra or missing notification makes
        // the lists differ.
        QCOMPARE(texts(), shown);
        QTRY_VERIFY(f.file().value("pending").toArray().isEmpty());
        QTRY_VERIFY(f.file().value("delivering").toArray().isEmpty());
    }

    // The clock jumps from year 1 to the present while the service runs: what was planned
    // for year 1 is old news and never shown.
    void aClockSetRightWhileRunningShowsNoOldNews() {
        // The clock starts in year 1, as after a reset real-time clock.
        Fixture f(QDateTime(QDate(1, 5, 1), QTime(8, 0), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        service->addNotificationRequest(reminder("A", {1, 5, 1, 9, 0}, "今天有人过生日"),
                                        [](auto) {});
        service->addNotificationRequest(reminder("B", {2025, 5, 10, 12, 1}, "日程提醒"),
                                        [](auto) {});
        // Adding completes asynchronously, so this waits until both requests are held.
        QTRY_COMPARE(service->pendingRequests().size(), 2);

        // After the jump, A's moment in year 1 is long past: it is dropped without being delivered
        // or waiting for delivery. B, at 12:01, stays pending.
        f.step(*service, QDateTime(QDate(2025, 5, 10), QTime(12, 0), shanghai));
        QVERIFY(service->undeliveredRequests().isEmpty());
        QCOMPARE(service->pendingRequests().size(), 1);

        f.step(*service, QDateTime(QDate(2025, 5, 10), QTime(12, 1), shanghai));
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 B"});
    }

    // A run while the clock read year 1 (a reset real-time clock), then a start with the clock
    // set right: what the first run planned never shows, and the second plans afresh.
    void aRunAtYearOneThenANormalStart() {
        // AppState plans from the stored items, both with remind set, on a clock at year 1 in
        // Shanghai.
        test::StateFixture fixture(QDateTime(QDate(1, 3, 10), QTime(8, 0)), "Asia/Shanghai");
        DayItem birthday = test::makeItem(ItemKind::birthday, "外婆生日", Day(1990, 5, 1));
        DayItem anniversary = test::makeItem(ItemKind::anniversary, "结婚纪念日", Day(2015, 5, 9));
        birthday.remind = anniversary.remind = true;
        fixture.store(DayDocument{1, {birthday, anniversary}});
        Fixture f{QDateTime()};
        // The service reads the same clock that fixture.setLocalNow moves later.
        f.serviceClock = fixture.clock;
        QVERIFY(f.server.start());
        const auto planned = [&] {
            // Each call makes a new service over the same folder, so the second call starts from
            // what the first saved.
            std::shared_ptr<LocalNotificationService> service = f.makeService();
            f.authorize(*service);
            AppServices services = fixture.services();
            services.notificationCenter = service;
            AppState state(services);
            // The years below tell when the plan did not arrive.
            (void)QTest::qWaitFor([&] { return service->pendingRequests().size() == 2; });
            // The wait's result is ignored; a plan that did not arrive shows as a shorter list,
            // and -1 is added if anything waits undelivered.
            QList<qint64> years;
            for (const auto& request : service->pendingRequests())
                years << request.trigger.year;
            if (!service->undeliveredRequests().isEmpty())
                years << -1;
            return years;
        };
        // From year 1 the next occurrences are the items' own first days.
        QCOMPARE(planned(), (QList<qint64>{1990, 2015}));
        fixture.setLocalNow(QDateTime(QDate(2025, 5, 10), QTime(12, 0)));
        // From noon on 10 May 2025, the next 1 May and 9 May both fall in 2026. Nothing planned
        // for year 1 is shown.
        QCOMPARE(planned(), (QList<qint64>{2026, 2026}));
        QVERIFY(f.server.shown().isEmpty());
    }

    // Withdrawing an item's request takes it out of a summary that still waits for the
    // desktop; a summary of nothing is not shown.
    void aWithdrawnRequestLeavesTheWaitingSummary() {
        Fixture f(QDateTime(QDate(2025, 5, 10), QTime(12, 0), shanghai));
        NotificationRecord record;
        record.authorization = AuthorizationStatus::authorized;
        record.pending << reminder("A", {2025, 5, 8, 9, 0}) << reminder("B", {2025, 5, 9, 9, 0});
        QVERIFY(NotificationFile(f.directory.path()).save(record));
        QVERIFY(f.server.start());
        // The failing server refuses calls, so the summary of A and B stays waiting.
        f.server.setFailing(true);
        auto service = f.makeService();
        // One refusal: the two missed items went as a single summary.
        QTRY_COMPARE(f.server.rejected(), 1);
        FakeNotificationServer::settle();
        QCOMPARE(service->undeliveredRequests().size(), 2);

        // A is withdrawn while the summary waits. After the server restarts, the summary is
        // rebuilt from B alone and its title counts one.
        service->removePendingNotificationRequests({"A"});
        // A server restarting after a fault gets the summary made afresh.
        f.server.setFailing(false);
        f.server.stop();
        QVERIFY(f.server.start());
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"5月9日的提醒：提醒 B"});
        QCOMPARE(f.server.shown().constFirst().summary, QStringLiteral("错过了 1 条提醒"));

        // A new record with only C. Withdrawing C before any delivery leaves nothing waiting, so
        // no empty summary is sent and the earlier single notification stays the only one.
        record.pending = {reminder("C", {2025, 5, 9, 9, 0})};
        f.server.stop();
        QVERIFY(NotificationFile(f.directory.path()).save(record));
        service = f.makeService();
        service->removePendingNotificationRequests({"C"});
        QVERIFY(service->undeliveredRequests().isEmpty());
        QVERIFY(service->pendingRequests().isEmpty());
        QCOMPARE(f.server.shown().size(), 1);
    }

    void theBodyShowsExactlyItsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("asMarkup");
        // Each row pairs the text with the form a markup-reading server must receive: &, < and >
        // are escaped, quotes and non-ASCII text are left as they are.
        QTest::newRow("ampersand") << "&"
                                   << "&amp;";
        QTest::newRow("name with ampersand") << "Tom & Jerry"
                                             << "Tom &amp; Jerry";
        QTest::newRow("tag") << "<b>x</b>"
                             << "&lt;b&gt;x&lt;/b&gt;";
        QTest::newRow("comparison") << "a < b > c"
                                    << "a &lt; b &gt; c";
        QTest::newRow("link") << R"(<a href="https://example.com/">看这里</a>)"
                              << R"(&lt;a href="https://example.com/"&gt;看这里&lt;/a&gt;)";
        QTest::newRow("image") << R"(<img src="file:///etc/passwd"/>)"
                               << R"(&lt;img src="file:///etc/passwd"/&gt;)";
        QTest::newRow("entity as written") << "&amp;"
                                           << "&amp;amp;";
        QTest::newRow("Chinese") << "妈妈的生日"
                                 << "妈妈的生日";
        QTest::newRow("emoji") << "🎂 生日快乐"
                               << "🎂 生日快乐";
    }
    // A server that reads bodies as markup gets them escaped, one that does not gets them as
    // they are; the title is never markup. Asked again when another server takes the name.
    void theBodyShowsExactlyItsText() {
        QFETCH(QString, text);
        QFETCH(QString, asMarkup);
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 800), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        // Title and body are the same text, so the summary checks show that the title is never
        // escaped.
        const auto request = [&](const QString& id, TriggerComponents when) {
            return NotificationRequest{id,   text, text, true, {{QStringLiteral("itemID"), id}},
                                       when, false};
        };
        service->addNotificationRequest(request("A", mayDay), [](auto) {});
        service->addNotificationRequest(request("B", {2025, 5, 1, 9, 1}), [](auto) {});

        // The first server does not read markup, so the body arrives exactly as written.
        f.step(*service, QDateTime(QDate(2025, 5, 1), QTime(9, 0), shanghai));
        QTRY_COMPARE(f.server.shown().size(), 1);
        QCOMPARE(f.server.shown().at(0).body, text);
        QCOMPARE(f.server.shown().at(0).summary, text);

        // The server comes back claiming body markup. The service must learn this anew, so the
        // second delivery is escaped.
        f.server.stop();
        f.server.setBodyMarkup(true);
        QVERIFY(f.server.start());
        FakeNotificationServer::settle();
        f.step(*service, QDateTime(QDate(2025, 5, 1), QTime(9, 1), shanghai));
        QTRY_COMPARE(f.server.shown().size(), 2);
        QCOMPARE(f.server.shown().at(1).body, asMarkup);
        QCOMPARE(f.server.shown().at(1).summary, text);
    }

    void aServerThatComesBackGetsTheDelivery() {
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 800), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        // The server is gone at the moment. The request leaves pending, becomes undelivered and is
        // recorded under "delivering".
        f.server.stop();
        service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
        f.step(*service, QDateTime(QDate(2025, 5, 1), QTime(9, 0), shanghai));
        QVERIFY(service->pendingRequests().isEmpty());
        FakeNotificationServer::settle();
        QCOMPARE(service->undeliveredRequests().size(), 1);
        QCOMPARE(f.file().value("delivering").toArray().size(), 1);

        // Once the server is back, the waiting request is delivered without another step and
        // leaves the file.
        QVERIFY(f.server.start());
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 A"});
        QTRY_VERIFY(service->undeliveredRequests().isEmpty());
        QTRY_VERIFY(f.file().value("delivering").toArray().isEmpty());
    }

    void aWaitingDeliveryOfADeletedItemIsDropped() {
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 800), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        f.server.stop();
        service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
        service->addNotificationRequest(reminder("B", mayDay), [](auto) {});
        f.step(*service, QDateTime(QDate(2025, 5, 1), QTime(9, 0), shanghai));
        QCOMPARE(service->undeliveredRequests().size(), 2);
        FakeNotificationServer::settle();

        // Withdrawing all pending requests keeps waiting deliveries (B still shows), while
        // withdrawing A by id drops it.
        service->removeAllPendingNotificationRequests();
        service->removePendingNotificationRequests({"A"});
        QVERIFY(f.server.start());
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 B"});
        FakeNotificationServer::settle();
        QCOMPARE(bodies(f.server.shown()), QStringList{"提醒 B"});
    }

    void aRefusedDeliveryIsKeptAndTriedAgain() {
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 800), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        // While failing, the server refuses calls, and the request is kept as undelivered.
        f.server.setFailing(true);
        service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
        f.step(*service, QDateTime(QDate(2025, 5, 1), QTime(9, 0), shanghai));
        QTRY_COMPARE(f.server.rejected(), 1);
        FakeNotificationServer::settle();
        QCOMPARE(service->undeliveredRequests().size(), 1);

        // A server restarting after a fault.
        f.server.setFailing(false);
        f.server.stop();
        QVERIFY(f.server.start());
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 A"});
        QTRY_VERIFY(service->undeliveredRequests().isEmpty());
    }

    void anUndeliveredRequestOutlivesTheProcess() {
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 800), shanghai));
        QVERIFY(f.server.start());
        {
            // The service is destroyed at the end of this scope with A still waiting.
            auto service = f.makeService();
            f.authorize(*service);
            f.server.stop();
            service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
            f.step(*service, QDateTime(QDate(2025, 5, 1), QTime(9, 0), shanghai));
            QCOMPARE(service->undeliveredRequests().size(), 1);
            FakeNotificationServer::settle();
        }
        // A new service over the same folder delivers A, even after withdrawing all pending
        // requests.
        QVERIFY(f.server.start());
        auto service = f.makeService();
        service->removeAllPendingNotificationRequests();
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 A"});
    }

    void replanningFollowsAChangeOfZone() {
        // 09:00 in Shanghai has passed; in New York it is still the evening before.
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(2, 0), QTimeZone::utc()), newYork);
        // 02:00 UTC on 1 May is 10:00 in Shanghai, but 22:00 on 30 April in New York.
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
        service->replan();
        FakeNotificationServer::settle();
        QVERIFY(f.server.shown().isEmpty());

        // Only the zone changes. On replan, 09:00 in Shanghai has already passed, so A is
        // delivered at once.
        f.clock->zone = shanghai;
        service->replan();
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 A"});
    }
};

QTEST_GUILESS_MAIN(NotificationDeliveryTest)
#include "tst_dbus_notification_delivery.moc"
