#include "state/notifications/LocalNotificationService.h"
#include "state/notifications/TriggerMoment.h"
#include "support/FakeNotificationServer.h"

#include <QDir>
#include <QElapsedTimer>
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

const QTimeZone shanghai("Asia/Shanghai");
const QTimeZone newYork("America/New_York");

// Long enough for a request that was due to reach the server, short enough to keep the suite
// quick; used only to make sure that something does NOT arrive.
constexpr int graceMs = 600;

// The real clock moved so that it reads `start` now; it runs on from there.
std::function<QDateTime()> clockFrom(const QDateTime& start) {
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    return [start, elapsed] {
        return start.addMSecs(elapsed->elapsed());
    };
}

NotificationRequest reminder(const QString& id, TriggerComponents when,
                             const QString& title = QStringLiteral("日程提醒")) {
    return {id,   title, QStringLiteral("提醒 ") + id, true, {{QStringLiteral("itemID"), id}},
            when, false};
}

// 09:00 on 1 May 2025.
constexpr TriggerComponents mayDay{2025, 5, 1, 9, 0};

struct Fixture {
    explicit Fixture(const QDateTime& start, const QTimeZone& zone = shanghai) {
        seams.now = clockFrom(start);
        seams.timeZone = [zone] {
            return zone;
        };
    }
    std::unique_ptr<LocalNotificationService> makeService() {
        return std::make_unique<LocalNotificationService>(directory.path(), seams);
    }
    void authorize(LocalNotificationService& service) {
        bool granted = false;
        service.requestAuthorization(
            alertOption | soundOption,
            [&](bool answer, std::optional<QString>) { granted = answer; });
        QTRY_VERIFY(granted);
    }
    QJsonObject file() const {
        QFile file(QDir(directory.path()).filePath("notifications.json"));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QTemporaryDir directory;
    LocalNotificationSeams seams;
    FakeNotificationServer server;
};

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
        QTest::newRow("day of the spring change")
            << QByteArray("America/New_York") << TriggerComponents{2024, 3, 10, 9, 0}
            << utc(2024, 3, 10, 13, 0);
        QTest::newRow("day before it")
            << QByteArray("America/New_York") << TriggerComponents{2024, 3, 9, 9, 0}
            << utc(2024, 3, 9, 14, 0);
        QTest::newRow("day of the autumn change")
            << QByteArray("America/New_York") << TriggerComponents{2024, 11, 3, 9, 0}
            << utc(2024, 11, 3, 14, 0);
        QTest::newRow("skipped hour: first instant after the gap")
            << QByteArray("America/New_York") << TriggerComponents{2024, 3, 10, 2, 30}
            << utc(2024, 3, 10, 7, 0);
        QTest::newRow("start of the skipped hour")
            << QByteArray("America/New_York") << TriggerComponents{2024, 3, 10, 2, 0}
            << utc(2024, 3, 10, 7, 0);
        QTest::newRow("repeated hour: first occurrence")
            << QByteArray("America/New_York") << TriggerComponents{2024, 11, 3, 1, 30}
            << utc(2024, 11, 3, 5, 30);
        QTest::newRow("half-hour change")
            << QByteArray("Australia/Lord_Howe") << TriggerComponents{2024, 10, 6, 2, 15}
            << utc(2024, 10, 5, 15, 30);
        QTest::newRow("zone east of UTC, previous UTC day")
            << QByteArray("Asia/Shanghai") << TriggerComponents{2025, 1, 1, 7, 0}
            << utc(2024, 12, 31, 23, 0);
        QTest::newRow("leap day") << QByteArray("Asia/Shanghai")
                                  << TriggerComponents{2028, 2, 29, 9, 0} << utc(2028, 2, 29, 1, 0);
        QTest::newRow("no 29 February")
            << QByteArray("Asia/Shanghai") << TriggerComponents{2027, 2, 29, 9, 0} << QDateTime();
        QTest::newRow("month 13") << QByteArray("Asia/Shanghai")
                                  << TriggerComponents{2025, 13, 1, 9, 0} << QDateTime();
        QTest::newRow("hour 24") << QByteArray("Asia/Shanghai")
                                 << TriggerComponents{2025, 5, 1, 24, 0} << QDateTime();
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
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 700), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);

        std::optional<std::optional<QString>> answer;
        service->addNotificationRequest(reminder("A", mayDay, QStringLiteral("今天有人过生日")),
                                        [&](std::optional<QString> failure) { answer = failure; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::nullopt);

        QTRY_COMPARE(f.server.shown().size(), 1);
        const auto call = f.server.shown().constFirst();
        QCOMPARE(call.appName, QStringLiteral("栖页"));
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.appIcon, QStringLiteral(KELMO_APP_ID));
        QCOMPARE(call.summary, QStringLiteral("今天有人过生日"));
        QCOMPARE(call.body, QStringLiteral("提醒 A"));
        QCOMPARE(call.actions, QStringList());
        QCOMPARE(call.expireTimeout, -1);
        QCOMPARE(call.hints.value("desktop-entry"), QVariant(QStringLiteral(KELMO_APP_ID)));
        QCOMPARE(call.hints.value("sound-name"), QVariant(QStringLiteral("message-new-instant")));
        QCOMPARE(call.hints.value("urgency").metaType(), QMetaType::fromType<uchar>());
        QCOMPARE(call.hints.value("urgency").value<uchar>(), uchar(1));

        QTRY_VERIFY(f.file().value("delivering").toArray().isEmpty());
        QVERIFY(f.file().value("pending").toArray().isEmpty());
        QVERIFY(service->pendingRequests().isEmpty());
        QVERIFY(service->undeliveredRequests().isEmpty());
        QTest::qWait(graceMs);
        QCOMPARE(f.server.shown().size(), 1);
    }

    void notBeforeItsMoment() {
        // 09:00 in New York on the day the clocks go forward is 13:00 UTC: an hour early in
        // standard time, four hours late in UTC.
        Fixture f(QDateTime(QDate(2024, 3, 10), QTime(12, 59, 59, 700), QTimeZone::utc()), newYork);
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        service->addNotificationRequest(reminder("early", {2024, 3, 10, 9, 1}), [](auto) {});
        service->addNotificationRequest(reminder("due", {2024, 3, 10, 9, 0}), [](auto) {});
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 due"});
        QTest::qWait(graceMs);
        QCOMPARE(bodies(f.server.shown()), QStringList{"提醒 due"});
        QCOMPARE(service->pendingRequests().size(), 1);
        QCOMPARE(service->pendingRequests().constFirst().identifier, QStringLiteral("early"));
    }

    void withdrawnRequestsAreNeverDelivered_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("delivered");
        QTest::newRow("withdraw one") << QStringList{"add A", "add B", "add C", "remove B"}
                                      << QStringList{"提醒 A", "提醒 C"};
        QTest::newRow("withdraw several")
            << QStringList{"add A", "add B", "add C", "remove A,C"} << QStringList{"提醒 B"};
        QTest::newRow("withdraw all, then plan again")
            << QStringList{"add A", "add B", "remove all", "add C"} << QStringList{"提醒 C"};
        QTest::newRow("withdraw an unknown one")
            << QStringList{"add A", "remove Z"} << QStringList{"提醒 A"};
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
            const QString argument = step.section(' ', 1);
            if (step.startsWith("add"))
                service->addNotificationRequest(reminder(argument, mayDay), [](auto) {});
            else if (argument == "all")
                service->removeAllPendingNotificationRequests();
            else
                service->removePendingNotificationRequests(argument.split(','));
        }
        QTRY_COMPARE(bodies(f.server.shown()), delivered);
        QTest::qWait(graceMs);
        QCOMPARE(bodies(f.server.shown()), delivered);
    }

    void aMissedRequestIsDeliveredAtTheNextStartBeforeAnyWithdrawal() {
        Fixture f(QDateTime(QDate(2025, 5, 2), QTime(12, 0), shanghai));
        QVERIFY(QFile::copy(QStringLiteral(KELMO_TEST_DATA "/notifications-missed.json"),
                            QDir(f.directory.path()).filePath("notifications.json")));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        // What the application state does first once it has the settings.
        service->removeAllPendingNotificationRequests();
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"妈妈的生日"});
        QTest::qWait(graceMs);
        QCOMPARE(f.server.shown().size(), 1);
        QTRY_VERIFY(f.file().value("delivering").toArray().isEmpty());
        QVERIFY(f.file().value("pending").toArray().isEmpty());
    }

    void aServerThatComesBackGetsTheDelivery() {
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 800), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        f.server.stop();
        service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
        QTRY_VERIFY(service->pendingRequests().isEmpty());
        QTest::qWait(graceMs);
        QCOMPARE(service->undeliveredRequests().size(), 1);
        QCOMPARE(f.file().value("delivering").toArray().size(), 1);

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
        QTRY_COMPARE(service->undeliveredRequests().size(), 2);
        QTest::qWait(graceMs);

        service->removeAllPendingNotificationRequests();
        service->removePendingNotificationRequests({"A"});
        QVERIFY(f.server.start());
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 B"});
        QTest::qWait(graceMs);
        QCOMPARE(bodies(f.server.shown()), QStringList{"提醒 B"});
    }

    void aRefusedDeliveryIsKeptAndTriedAgain() {
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 800), shanghai));
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        f.server.setFailing(true);
        service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
        QTRY_COMPARE(f.server.rejected(), 1);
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
            auto service = f.makeService();
            f.authorize(*service);
            f.server.stop();
            service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
            QTRY_COMPARE(service->undeliveredRequests().size(), 1);
        }
        QVERIFY(f.server.start());
        auto service = f.makeService();
        service->removeAllPendingNotificationRequests();
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 A"});
    }

    void replanningFollowsAChangeOfZone() {
        // 09:00 in Shanghai has passed; in New York it is still the evening before.
        auto zone = std::make_shared<QTimeZone>(newYork);
        Fixture f(QDateTime(QDate(2025, 5, 1), QTime(2, 0), QTimeZone::utc()));
        f.seams.timeZone = [zone] {
            return *zone;
        };
        QVERIFY(f.server.start());
        auto service = f.makeService();
        f.authorize(*service);
        service->addNotificationRequest(reminder("A", mayDay), [](auto) {});
        QTest::qWait(graceMs);
        QVERIFY(f.server.shown().isEmpty());

        *zone = shanghai;
        service->replan();
        QTRY_COMPARE(bodies(f.server.shown()), QStringList{"提醒 A"});
    }
};

QTEST_GUILESS_MAIN(NotificationDeliveryTest)
#include "tst_dbus_notification_delivery.moc"
