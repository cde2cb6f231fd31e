/*
 * Tests reminders end to end: AppState runs over the real LocalNotificationService and a fake
 * notification server, with a clock that only moves when a test moves it. Run holds these together
 * in start-up order: server, then the service with permission granted, then the state with its
 * stored items. Tests then read the service's pending requests, move the clock so the service
 * shows due reminders, and click them through the server to check AppState's reminderOpened
 * signal, selected day, section and editor. Planned reduces a request to identifier, title and
 * trigger, so data-driven rows can list expected requests compactly.
 */
#include "state/AppState.h"
#include "state/notifications/LocalNotificationService.h"
#include "support/FakeNotificationServer.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Tests using this run on 1 May 2025, so the birthday falls on the current day.
DayItem grandmothersBirthday() {
    return reminded(makeItem(ItemKind::birthday, QStringLiteral("外婆"), Day(1950, 5, 1)));
}

// The application state over the real notification service on the test's private bus, with
// the test's notification server. The service reads the state's clock, which stands still
// until a test moves it.
struct Run {
    // localNow is read as wall-clock time in zone.
    explicit Run(const QDateTime& localNow, const QByteArray& zone = "Asia/Shanghai")
        : fixture(localNow, zone) {
        // The service's files live in a subfolder that outlives stop(), so a restart reads what
        // the previous run stored.
        stateDirectory = QDir(fixture.temporary.path()).filePath(QStringLiteral("state"));
    }

    // The service as a fresh start of the application makes it, notifications granted.
    void startService() {
        // Shared, because the same service is also handed to AppState as its notification center.
        service = std::make_shared<LocalNotificationService>(stateDirectory, fixture.clock,
                                                             QDBusConnection::sessionBus());
        bool granted = false;
        service->requestAuthorization(
            alertOption | soundOption,
            [&](bool answer, std::optional<QString>) { granted = answer; });
        // Waits for the asynchronous grant; a refused or missing answer fails the test here.
        QTRY_VERIFY(granted);
    }
    void startState(const QList<DayItem>& items) {
        // Stores a version-1 document with the items before AppState is built, so the state loads
        // them on start.
        fixture.store(DayDocument{1, items});
        startState();
    }
    void startState() {
        AppServices services = fixture.services();
        // Replaces the fixture's notification center with the real service under test.
        services.notificationCenter = service;
        state = std::make_unique<AppState>(services);
        // The spy is made right after the state, before any click can emit reminderOpened.
        opened = std::make_unique<QSignalSpy>(state.get(), &AppState::reminderOpened);
        QTRY_VERIFY(state->notificationsEnabled());
    }
    // The clock moves on to a local time and the service looks at it, as its timer would then.
    void step(const QDateTime& localNow) {
        fixture.setLocalNow(localNow);
        // Calls replan directly instead of waiting for the service's timer to fire.
        service->replan();
    }
    // The application quits: state and service go, their files stay.
    void stop() {
        // The spy watches the state, so it goes first; the service goes last as the state holds
        // it.
        opened.reset();
        state.reset();
        service.reset();
    }
    // A reminded birthday on today's date, shown by the server at 09:00 and remembered by the
    // service as one of ours.
    void showReminderOf(const DayItem& birthday) {
        // The one place Run starts the server itself; other tests start it before startService.
        QVERIFY(server.start());
        startService();
        startState({birthday});
        // Tests using this start at 08:59:59.500, so the 09:00 reminder only falls due at this
        // step.
        step(QDateTime(QDate(2025, 5, 1), QTime(9, 0)));
        QTRY_COMPARE(server.shown().size(), 1);
        // Waits until the service has also recorded the shown notification, not only the server.
        QTRY_VERIFY(service->shownNotifications().size() == 1);
    }
    // The number the server gave the notification with `summary`.
    uint shownAs(const QString& summary) const {
        // Returns the first notification with that summary; 0 when none matches.
        for (const NotifyCall& call : server.shown())
            if (call.summary == summary)
                return call.id;
        return 0;
    }

    StateFixture fixture;
    QString stateDirectory;
    FakeNotificationServer server;
    std::shared_ptr<LocalNotificationService> service;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QSignalSpy> opened;
};

struct Planned {
    QString identifier;
    QString title;
    TriggerComponents trigger;
    friend bool operator==(const Planned&, const Planned&) = default;
};

// Lets QCOMPARE print Planned values, with the minute zero-padded, e.g. an identifier, then “3
// 天后：生日” 2025-2-27 9:00.
char* toString(const Planned& p) {
    const auto& t = p.trigger;
    return QTest::toString(QStringLiteral("%1 “%2” %3-%4-%5 %6:%7")
                               .arg(p.identifier, p.title)
                               .arg(t.year)
                               .arg(t.month)
                               .arg(t.day)
                               .arg(t.hour)
                               .arg(t.minute, 2, 10, QLatin1Char('0')));
}

// The test's items always have this id, so that rows can name the identifiers.
const QUuid itemId(QStringLiteral("{6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E}"));
// The same id as text, uppercase and without braces, as expected in request identifiers and the
// itemID userInfo.
const QString id = QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-901A2B3C4D5E");

} // namespace

// Needed so QList<Planned> can be a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Planned)

class RemindersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a local now, one item and the exact requests the service should hold
    // afterwards, ahead reminders identified by "#ahead-N".
    void leadTimes_data() {
        QTest::addColumn<QDateTime>("localNow");
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<QList<Planned>>("planned");

        // Defaults to 08:00, before the 09:00 triggers of that day.
        const auto at = [](int y, int m, int d, int h = 8) {
            return QDateTime(QDate(y, m, d), QTime(h, 0));
        };
        const auto nine = [](qint64 y, qint64 m, qint64 d) {
            return TriggerComponents{y, m, d, 9, 0};
        };
        const QString birthday = QStringLiteral("今天有人过生日");
        const QString anniversary = QStringLiteral("今天是个特别的日子");
        // Every item gets the fixed itemId, so expected identifiers can be written with id.
        const auto item = [](ItemKind kind, Day day, int ahead) {
            DayItem made = reminded(makeItem(kind, QStringLiteral("外婆"), day), ahead);
            made.id = itemId;
            return made;
        };
        const DayItem newYear = item(ItemKind::birthday, Day(1950, 1, 1), 7);

        // 2 March 2025 minus three days, counting 1 March and 28 February, is 27 February.
        QTest::newRow("three days, back across the end of February")
            << at(2025, 2, 20) << item(ItemKind::birthday, Day(1990, 3, 2), 3)
            << QList<Planned>{{id, birthday, nine(2025, 3, 2)},
                              {id + "#ahead-3", "3 天后：生日", nine(2025, 2, 27)}};
        // With 29 February in 2024, three days back from 2 March lands on the 28th.
        QTest::newRow("the same in a leap year")
            << at(2024, 2, 20) << item(ItemKind::birthday, Day(1990, 3, 2), 3)
            << QList<Planned>{{id, birthday, nine(2024, 3, 2)},
                              {id + "#ahead-3", "3 天后：生日", nine(2024, 2, 28)}};
        QTest::newRow("seven days before 1 January: 25 December of the year before")
            << at(2025, 12, 1) << newYear
            << QList<Planned>{{id, birthday, nine(2026, 1, 1)},
                              {id + "#ahead-7", "7 天后：生日", nine(2025, 12, 25)}};
        QTest::newRow("on the morning of that 25 December")
            << at(2025, 12, 25) << newYear
            << QList<Planned>{{id, birthday, nine(2026, 1, 1)},
                              {id + "#ahead-7", "7 天后：生日", nine(2025, 12, 25)}};
        // At 10:00 the day's 09:00 ahead has passed, and on that day only the 1 January request
        // remains.
        QTest::newRow("after nine that morning: only the day itself")
            << at(2025, 12, 25, 10) << newYear << QList<Planned>{{id, birthday, nine(2026, 1, 1)}};
        QTest::newRow("inside the seven days: the next year's ahead")
            << at(2025, 12, 28) << newYear
            << QList<Planned>{{id, birthday, nine(2026, 1, 1)},
                              {id + "#ahead-7", "7 天后：生日", nine(2026, 12, 25)}};
        // The day's own for next year is planned by a run on a later day, as ever.
        QTest::newRow("on the day after nine: the next ahead only")
            << at(2026, 1, 1, 10) << newYear
            << QList<Planned>{{id + "#ahead-7", "7 天后：生日", nine(2026, 12, 25)}};
        QTest::newRow("one day, anniversary on 1 March")
            << at(2025, 2, 28) << item(ItemKind::anniversary, Day(2015, 3, 1), 1)
            << QList<Planned>{{id, anniversary, nine(2025, 3, 1)},
                              {id + "#ahead-1", "1 天后：纪念日", nine(2025, 2, 28)}};
        // In 2025 the birthday is kept on 28 February; seven days back gives the 21st.
        QTest::newRow("29 February in a common year counts back from the 28th")
            << at(2025, 2, 1) << item(ItemKind::birthday, Day(2000, 2, 29), 7)
            << QList<Planned>{{id, birthday, nine(2025, 2, 28)},
                              {id + "#ahead-7", "7 天后：生日", nine(2025, 2, 21)}};
        // Seven days before 12 March 2025 is 5 March, already past on the 10th, so the ahead moves
        // to 5 March 2026.
        QTest::newRow("an anniversary that starts within the lead time")
            << at(2025, 3, 10) << item(ItemKind::anniversary, Day(2025, 3, 12), 7)
            << QList<Planned>{{id, anniversary, nine(2025, 3, 12)},
                              {id + "#ahead-7", "7 天后：纪念日", nine(2026, 3, 5)}};
        // Born on 正月初一 (27 January 1990): in 2026 that is 17 February, so seven days ahead
        // is the 10th, counted back from the lunar occurrence and not from 27 January.
        DayItem lunar = item(ItemKind::birthday, Day(1990, 1, 27), 7);
        lunar.calendar = CalendarSystem::chinese;
        QTest::newRow("a lunar birthday counts back from its lunar occurrence")
            << at(2026, 1, 20) << lunar
            << QList<Planned>{{id, birthday, nine(2026, 2, 17)},
                              {id + "#ahead-7", "7 天后：生日", nine(2026, 2, 10)}};
        // Lunar new year 2027 is 6 February; inside the lead time of 2026's, the next ahead is
        // seven days before 2027's.
        QTest::newRow("inside the lead time of a lunar birthday")
            << at(2026, 2, 12) << lunar
            << QList<Planned>{{id, birthday, nine(2026, 2, 17)},
                              {id + "#ahead-7", "7 天后：生日", nine(2027, 1, 30)}};
        // Tasks keep the generic title and get no ahead reminder despite the lead of 3.
        QTest::newRow("a task is reminded on its day only")
            << at(2025, 3, 10) << item(ItemKind::task, Day(2025, 3, 20), 3)
            << QList<Planned>{{id, QStringLiteral("日程提醒"), nine(2025, 3, 20)}};
        // A lead of 2 is not one of the supported choices, so no ahead request is made.
        QTest::newRow("no lead time of the choices: the day only")
            << at(2025, 3, 10) << item(ItemKind::birthday, Day(1990, 5, 1), 2)
            << QList<Planned>{{id, birthday, nine(2025, 5, 1)}};
        DayItem silent = item(ItemKind::birthday, Day(1990, 5, 1), 3);
        silent.remind = false;
        QTest::newRow("without the reminder nothing ahead either")
            << at(2025, 3, 10) << silent << QList<Planned>{};
    }
    void leadTimes() {
        QFETCH(QDateTime, localNow);
        QFETCH(DayItem, item);
        QFETCH(QList<Planned>, planned);
        Run run(localNow);
        QVERIFY(run.server.start());
        run.startService();
        run.startState({item});

        QList<Planned> pending;
        for (const NotificationRequest& request : run.service->pendingRequests()) {
            pending.append({request.identifier, request.title, request.trigger});
            // Every request, own day or ahead, carries the item's name as body, its id as itemID,
            // the default sound and no repetition.
            QCOMPARE(request.body, QStringLiteral("外婆"));
            QCOMPARE(request.userInfo, (QVariantMap{{QStringLiteral("itemID"), id}}));
            QVERIFY(request.defaultSound);
            QVERIFY(!request.repeats);
        }
        QCOMPARE(pending, planned);
    }

    void deletingTheItemWithdrawsEveryRequestOfIt() {
        Run run(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
        QVERIFY(run.server.start());
        run.startService();
        const DayItem gone =
            reminded(makeItem(ItemKind::birthday, QStringLiteral("删"), Day(1990, 5, 1)), 7);
        const DayItem kept =
            reminded(makeItem(ItemKind::anniversary, QStringLiteral("留"), Day(2010, 6, 1)), 3);
        run.startState({gone, kept});
        // Two items, each with its own day and one ahead, give four requests.
        QCOMPARE(run.service->pendingRequests().size(), 4);

        run.state->remove(run.state->items().first());
        QStringList left;
        for (const NotificationRequest& request : run.service->pendingRequests())
            left << request.identifier;
        // Only the kept item's pair remains, identified by its id text and by that text plus
        // "#ahead-3".
        QCOMPARE(left, (QStringList{uuidText(kept.id), uuidText(kept.id) + "#ahead-3"}));
    }

    // Both reminders fall due at the single step to 09:00, so the server shows two notifications.
    void aClickOpensTheItemOnTheDayItIsAbout() {
        // Two reminders come due at 09:00: one birthday's own day, and another birthday's
        // three days ahead.
        Run run(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 500)));
        QVERIFY(run.server.start());
        run.startService();
        const DayItem today =
            reminded(makeItem(ItemKind::birthday, QStringLiteral("今天的生日"), Day(1990, 5, 1)));
        const DayItem soon = reminded(
            makeItem(ItemKind::birthday, QStringLiteral("三天后的生日"), Day(1988, 5, 4)), 3);
        run.startState({today, soon});
        run.step(QDateTime(QDate(2025, 5, 1), QTime(9, 0)));
        QTRY_COMPARE(run.server.shown().size(), 2);

        // Clicking the ahead reminder selects the birthday's own date, 4 May, shows its month from
        // the 1st, switches to the calendar and opens that item in the editor.
        run.server.invokeAction(run.shownAs(QStringLiteral("3 天后：生日")));
        QTRY_COMPARE(run.opened->size(), 1);
        QCOMPARE(run.state->selectedDay(), Day(2025, 5, 4));
        QCOMPARE(run.state->month(), Day(2025, 5, 1));
        QCOMPARE(run.state->section(), AppSection::calendar);
        QVERIFY(run.state->showingEditor());
        QCOMPARE(run.state->editing()->id, soon.id);

        // With the editor open another click keeps its draft and only brings the window up.
        run.server.invokeAction(run.shownAs(QStringLiteral("今天有人过生日")));
        QTRY_COMPARE(run.opened->size(), 2);
        QCOMPARE(run.state->editing()->id, soon.id);

        // With the editor closed and another section showing, a click navigates again and opens
        // the clicked item.
        run.state->setShowingEditor(false);
        run.state->setSection(AppSection::tasks);
        run.server.invokeAction(run.shownAs(QStringLiteral("今天有人过生日")));
        QTRY_COMPARE(run.opened->size(), 3);
        QCOMPARE(run.state->selectedDay(), Day(2025, 5, 1));
        QCOMPARE(run.state->section(), AppSection::calendar);
        QCOMPARE(run.state->editing()->id, today.id);
    }

    // Across a restart the server's notification number must still lead the new service and state
    // to the item.
    void aClickStillOpensAfterARestart() {
        Run run(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 500)));
        const DayItem item = grandmothersBirthday();
        run.showReminderOf(item);
        // The number is read before stop() so it can be clicked after the restart.
        const uint shown = run.server.shown().first().id;
        run.stop();

        run.startService();
        run.startState();
        run.server.invokeAction(shown);
        QTRY_COMPARE(run.opened->size(), 1);
        QCOMPARE(run.state->editing()->id, item.id);
        QCOMPARE(run.state->selectedDay(), Day(2025, 5, 1));
    }

    // Only a plain click on a notification this service was shown should open; the rows cover the
    // other cases.
    void onlyAClickOnOurOwnNotificationOpens_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a click") << "click" << true;
        QTest::newRow("another action") << "other action" << false;
        QTest::newRow("a number we were not given") << "unknown number" << false;
        QTest::newRow("sent by another than the server") << "impostor" << false;
        QTest::newRow("dismissed before") << "dismissed" << false;
        QTest::newRow("expired, clicked in the server's history") << "expired" << true;
        QTest::newRow("a restarted server numbers anew") << "server restarted" << false;
    }
    void onlyAClickOnOurOwnNotificationOpens() {
        QFETCH(QString, what);
        QFETCH(bool, opens);
        Run run(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 500)));
        const DayItem item = grandmothersBirthday();
        run.showReminderOf(item);
        const uint shown = run.server.shown().first().id;

        if (what == "click") {
            run.server.invokeAction(shown);
        } else if (what == "other action") {
            run.server.invokeAction(shown, QStringLiteral("snooze"));
        } else if (what == "unknown number") {
            run.server.invokeAction(shown + 1);
        } else if (what == "impostor") {
            FakeNotificationServer::invokeActionAsImpostor(shown);
        } else if (what == "dismissed") {
            // The row named dismissed closes with 2 and waits until the service has forgotten the
            // notification before the click.
            run.server.closeNotification(shown, 2);
            QTRY_VERIFY(run.service->shownNotifications().isEmpty());
            run.server.invokeAction(shown);
        } else if (what == "expired") {
            // The row named expired closes with 1 and clicks at once; the click must still open.
            run.server.closeNotification(shown, 1);
            run.server.invokeAction(shown);
        } else if (what == "server restarted") {
            // The restarted server keeps no record of the earlier number, and the click on it must
            // not open.
            run.server.stop();
            QVERIFY(run.server.start());
            run.server.invokeAction(shown);
        }
        if (opens) {
            QTRY_COMPARE(run.opened->size(), 1);
            QCOMPARE(run.state->editing()->id, item.id);
        } else {
            // A negative check needs the bus to settle first, or a late signal could arrive after
            // the assertion.
            FakeNotificationServer::settle();
            QCOMPARE(run.opened->size(), 0);
            QVERIFY(!run.state->showingEditor());
        }
    }

    // Clicking the reminder of a deleted item still emits reminderOpened but opens no editor and
    // leaves the selected day at 1 June.
    void aClickOnADeletedItemOnlyBringsTheWindow() {
        Run run(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 500)));
        run.showReminderOf(grandmothersBirthday());
        run.state->setSelectedDay(Day(2025, 6, 1));
        run.state->remove(run.state->items().first());

        run.server.invokeAction(run.server.shown().first().id);
        QTRY_COMPARE(run.opened->size(), 1);
        QVERIFY(!run.state->showingEditor());
        QCOMPARE(run.state->selectedDay(), Day(2025, 6, 1));
    }
};

QTEST_GUILESS_MAIN(RemindersTest)
#include "tst_dbus_reminders.moc"
