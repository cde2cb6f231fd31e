/*
 * Checks how AppState plans reminders through the test notification centre that StateFixture
 * provides. It covers which items get a one-shot request at 09:00 local time, and how a scheduling
 * run first withdraws everything with removeAll and then adds requests in display order. It also
 * covers denied authorisation, removal of one item, a failed addition, an explicit permission
 * request, and a state destroyed before an answer arrives. Most cases store a document, build the
 * state, and pump the event loop once, because the centre's settings answer reaches the state as a
 * queued task and scheduling runs only after it. Assertions read the centre's recorded calls, its
 * added requests and its pending map.
 */
#include "state/AppState.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/TestServices.h"

#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

namespace {
// A state over `items` whose settings answer says notifications are authorised, with that
// answer handled.
struct AuthorisedRun {
    // The settings answer and the stored document must both be in place before AppState is
    // constructed, because the state reads the file and sends its settings query while starting.
    // The single processEvents then delivers the authorised answer, and that answer triggers the
    // first scheduling run that the tests inspect.
    AuthorisedRun(const QList<DayItem>& items, const QDateTime& localNow,
                  const QByteArray& zone = QByteArrayLiteral("America/New_York"))
        : fixture(localNow, zone) {
        fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        fixture.store(DayDocument{1, items});
        state = std::make_unique<AppState>(fixture.services());
        QCoreApplication::processEvents();
    }
    // Declared before state, so it is destroyed after it: the state is built from the fixture's
    // services, which must outlive it.
    StateFixture fixture;
    std::unique_ptr<AppState> state;
};
} // namespace

class AppStateRemindersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a zone, the local now, one item, the expected trigger and the notification
    // title; an empty trigger means no request is added. The rows show that tasks fire at 09:00 on
    // their own day only while that moment is still ahead. Birthdays and anniversaries fire at
    // 09:00 on the next occurrence of their month and day, rolling into the next year once that
    // day has passed.
    void plan_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("localNow");
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<std::optional<TriggerComponents>>("trigger");
        QTest::addColumn<QString>("title");
        const QByteArray newYork("America/New_York");
        const QDateTime march10(QDate(2025, 3, 10), QTime(8, 0));
        const DayItem today =
            reminded(makeItem(ItemKind::task, QStringLiteral("交水费"), Day(2025, 3, 10)));
        const DayItem birthday =
            reminded(makeItem(ItemKind::birthday, QStringLiteral("外婆生日"), Day(1990, 5, 1)));
        const std::optional<TriggerComponents> none;
        const QString task = QStringLiteral("日程提醒");
        const QString birthdayTitle = QStringLiteral("今天有人过生日");

        QTest::newRow("task today before nine")
            << newYork << QDateTime(QDate(2025, 3, 10), QTime(8, 59)) << today
            << std::optional(TriggerComponents{2025, 3, 10, 9, 0}) << task;
        // At exactly 09:00 the moment is no longer ahead, so nothing is added: the cutoff is
        // strict, and 08:59 in the previous row still schedules.
        QTest::newRow("task today at nine")
            << newYork << QDateTime(QDate(2025, 3, 10), QTime(9, 0)) << today << none << task;
        QTest::newRow("task today after nine")
            << newYork << QDateTime(QDate(2025, 3, 10), QTime(10, 0)) << today << none << task;
        // A task whose day is before today gets nothing.
        QTest::newRow("past task")
            << newYork << march10
            << reminded(makeItem(ItemKind::task, QStringLiteral("旧"), Day(2025, 3, 9))) << none
            << task;
        // Being completed suppresses the reminder even though the day is still ahead and remind is
        // set.
        QTest::newRow("completed task")
            << newYork << march10
            << completed(reminded(makeItem(ItemKind::task, QStringLiteral("完"), Day(2025, 4, 1))))
            << none << task;
        // With no day there is nothing to anchor 09:00 to, so the reminded task is skipped.
        QTest::newRow("reminded task without day")
            << newYork << march10 << reminded(makeItem(ItemKind::task, QStringLiteral("无")))
            << none << task;
        // Without the remind flag a future task gets no request.
        QTest::newRow("future task without remind")
            << newYork << march10
            << makeItem(ItemKind::task, QStringLiteral("不提醒"), Day(2025, 4, 1)) << none << task;
        QTest::newRow("birthday ahead this year")
            << newYork << march10 << birthday << std::optional(TriggerComponents{2025, 5, 1, 9, 0})
            << birthdayTitle;
        // On 2 May the 1 May birthday has passed, so the trigger moves to 2026.
        QTest::newRow("birthday just passed")
            << newYork << QDateTime(QDate(2025, 5, 2), QTime(8, 0)) << birthday
            << std::optional(TriggerComponents{2026, 5, 1, 9, 0}) << birthdayTitle;
        // The trigger is the same in UTC because its components are local wall-clock fields, not
        // an instant.
        QTest::newRow("birthday in UTC")
            << QByteArray("UTC") << march10 << birthday
            << std::optional(TriggerComponents{2025, 5, 1, 9, 0}) << birthdayTitle;
        // Anniversaries use their own title, and the yearly rule carries the 2015 date forward to
        // 2025.
        QTest::newRow("anniversary")
            << newYork << march10
            << reminded(
                   makeItem(ItemKind::anniversary, QStringLiteral("结婚纪念日"), Day(2015, 10, 1)))
            << std::optional(TriggerComponents{2025, 10, 1, 9, 0})
            << QStringLiteral("今天是个特别的日子");
        // 八月十五 falls on 6 October in 2025; the item goes through the data file.
        DayItem midAutumn =
            reminded(makeItem(ItemKind::birthday, QStringLiteral("妈妈生日"), Day(1990, 10, 3)));
        // With the chinese calendar the trigger follows the stored day's lunar date, not its
        // Gregorian 3 October.
        midAutumn.calendar = CalendarSystem::chinese;
        QTest::newRow("lunar birthday")
            << newYork << march10 << midAutumn
            << std::optional(TriggerComponents{2025, 10, 6, 9, 0}) << birthdayTitle;
        // Clocks go forward at 02:00 that morning; the reminder still reads 09:00 local.
        QTest::newRow("daylight saving day")
            << newYork << QDateTime(QDate(2024, 3, 10), QTime(1, 30))
            << reminded(makeItem(ItemKind::task, QStringLiteral("换表"), Day(2024, 3, 10)))
            << std::optional(TriggerComponents{2024, 3, 10, 9, 0}) << task;
    }
    // Every run opens with the settings query and removeAll before any addition. When a trigger is
    // expected, exactly one request is added and it must match the expected one in every field.
    void plan() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, localNow);
        QFETCH(DayItem, item);
        QFETCH(std::optional<TriggerComponents>, trigger);
        QFETCH(QString, title);
        AuthorisedRun run({item}, localNow, zone);
        const auto& center = *run.fixture.center;
        QCOMPARE(center.calls.mid(0, 2),
                 (QStringList{QStringLiteral("settings"), QStringLiteral("removeAll")}));
        if (!trigger) {
            QVERIFY(center.added.isEmpty());
            return;
        }
        QCOMPARE(center.added.size(), 1);
        const QString id = uuidText(item.id);
        // The second check pins uuidText to the item's UUID without braces, in upper case.
        QCOMPARE(id, item.id.toString(QUuid::WithoutBraces).toUpper());
        NotificationRequest expected;
        expected.identifier = id;
        expected.title = title;
        expected.body = item.title;
        expected.defaultSound = true;
        // The itemID entry repeats the id so that an opened notification can be traced back to its
        // item.
        expected.userInfo = {{QStringLiteral("itemID"), id}};
        expected.trigger = *trigger;
        // Birthdays and anniversaries are also requested without repeating.
        expected.repeats = false;
        QCOMPARE(center.added.first(), expected);
    }

    // With denied authorisation, none of save, refreshDay or an explicit scheduleNotifications
    // touches the centre beyond the initial settings query. A request that was pending from before
    // stays untouched.
    void notificationsNotEnabledChangeNothing() {
        StateFixture fixture;
        fixture.center->settingsAnswer = AuthorizationStatus::denied;
        fixture.center->pending.insert(QStringLiteral("EARLIER"), NotificationRequest{});
        AppState state(fixture.services());
        QCoreApplication::processEvents();

        QVERIFY(state.save(
            reminded(makeItem(ItemKind::task, QStringLiteral("明天"), Day(2025, 3, 11)))));
        state.refreshDay();
        state.scheduleNotifications();
        QCOMPARE(fixture.center->calls, QStringList{QStringLiteral("settings")});
        QCOMPARE(fixture.center->pending.keys(), QStringList{QStringLiteral("EARLIER")});
    }

    // The items are stored as later, sooner, first, but the additions follow display order. The
    // important birthday comes first even though its date is in December, then the tasks by day:
    // the 11th before the 17th.
    void eachRunWithdrawsAllThenAddsInDisplayOrder() {
        const DayItem later =
            reminded(makeItem(ItemKind::task, QStringLiteral("下周"), Day(2025, 3, 17), 1));
        const DayItem sooner =
            reminded(makeItem(ItemKind::task, QStringLiteral("明天"), Day(2025, 3, 11), 2));
        DayItem first = reminded(
            makeItem(ItemKind::birthday, QStringLiteral("重要的生日"), Day(1980, 12, 1), 3));
        first.important = true;
        AuthorisedRun run({later, sooner, first}, QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
        auto& center = *run.fixture.center;
        const QStringList order{QStringLiteral("removeAll"),
                                QStringLiteral("add:") + uuidText(first.id),
                                QStringLiteral("add:") + uuidText(sooner.id),
                                QStringLiteral("add:") + uuidText(later.id)};
        QCOMPARE(center.calls, QStringList{QStringLiteral("settings")} + order);

        // Clearing the log isolates the run triggered by the save.
        center.forgetCalls();
        // Saving even an item without a reminder reruns the whole plan: the same
        // removeAll-then-add sequence, with no new settings query. Three requests remain pending.
        QVERIFY(run.state->save(makeItem(ItemKind::task, QStringLiteral("不提醒"))));
        QCOMPARE(center.calls, order);
        QCOMPARE(center.pending.size(), 3);
    }

    // Removing an item withdraws only that item's request by id, with no removeAll and no
    // re-adding of the others.
    void removeWithdrawsOnlyItsRequest() {
        const DayItem keep =
            reminded(makeItem(ItemKind::task, QStringLiteral("留"), Day(2025, 3, 12)));
        const DayItem drop =
            reminded(makeItem(ItemKind::task, QStringLiteral("删"), Day(2025, 3, 13)));
        AuthorisedRun run({keep, drop}, QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
        auto& center = *run.fixture.center;
        center.forgetCalls();

        run.state->remove(drop);
        QCOMPARE(center.calls, QStringList{QStringLiteral("remove:") + uuidText(drop.id)});
        QCOMPARE(center.pending.keys(), QStringList{uuidText(keep.id)});
    }

    void failedAdditionIsReportedAndOthersStay() {
        StateFixture fixture;
        fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        const DayItem failing =
            reminded(makeItem(ItemKind::task, QStringLiteral("失败"), Day(2025, 3, 11)));
        const DayItem fine =
            reminded(makeItem(ItemKind::task, QStringLiteral("成功"), Day(2025, 3, 12)));
        fixture.store(DayDocument{1, {failing, fine}});
        const QString failingId = uuidText(failing.id);
        // The hook fails only the request whose identifier is the failing item's id; every other
        // addition succeeds.
        fixture.center->additionFailure =
            [failingId](const NotificationRequest& request) -> std::optional<QString> {
            if (request.identifier == failingId)
                return QStringLiteral("通知服务不可用");
            return std::nullopt;
        };
        AppState state(fixture.services());
        QCoreApplication::processEvents(); // the settings answer, which schedules
        QCoreApplication::processEvents(); // the answers of the additions
        // error() joins a fixed prefix with the centre's failure text, and the other item's
        // request is still in place.
        QCOMPARE(state.error(), QStringLiteral("记录已保存，但提醒未能安排：通知服务不可用"));
        QCOMPARE(fixture.center->pending.keys(), QStringList{uuidText(fine.id)});
    }

    // The rows separate a plain refusal, which sets only feedback, from a failure, which sets only
    // error: a fixed prefix joined with the failure text.
    void requestNotifications_data() {
        QTest::addColumn<bool>("grants");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<std::optional<QString>>("feedback");
        QTest::addColumn<bool>("scheduled");
        const std::optional<QString> none;
        QTest::newRow("granted") << true << none << true << none
                                 << std::optional<QString>(QStringLiteral("通知已开启")) << true;
        QTest::newRow("refused") << false << none << false << none
                                 << std::optional<QString>(
                                        QStringLiteral("可在系统设置中开启栖页通知"))
                                 << false;
        QTest::newRow("failed") << false << std::optional<QString>(QStringLiteral("找不到通知服务"))
                                << false
                                << std::optional<QString>(
                                       QStringLiteral("通知权限未开启：找不到通知服务"))
                                << none << false;
    }
    // The permission answer is applied on the event loop, not within requestNotifications. After
    // that, only a grant both enables notifications and schedules the stored item.
    void requestNotifications() {
        QFETCH(bool, grants);
        QFETCH(std::optional<QString>, failure);
        QFETCH(bool, enabled);
        QFETCH(std::optional<QString>, error);
        QFETCH(std::optional<QString>, feedback);
        QFETCH(bool, scheduled);
        StateFixture fixture;
        fixture.center->grants = grants;
        fixture.center->authorizationFailure = failure;
        const DayItem item =
            reminded(makeItem(ItemKind::task, QStringLiteral("明天"), Day(2025, 3, 11)));
        fixture.store(DayDocument{1, {item}});
        AppState state(fixture.services());
        QCoreApplication::processEvents();
        // Drops the startup calls so that only the call made by requestNotifications is compared.
        fixture.center->forgetCalls();

        state.requestNotifications();
        QCOMPARE(fixture.center->calls, QStringList{QStringLiteral("authorize:6")});
        QVERIFY(!state.notificationsEnabled()); // the answer is handled as a later task
        QCoreApplication::processEvents();
        QCOMPARE(state.notificationsEnabled(), enabled);
        QCOMPARE(state.error(), error);
        QCOMPARE(state.feedback(), feedback);
        QCOMPARE(fixture.center->pending.contains(uuidText(item.id)), scheduled);
    }

    // The state is destroyed while the authorise answer is still queued. The later processEvents
    // must not reach it, so no scheduling call follows the authorise call.
    void permissionAnswerAfterTheStateIsGoneIsDropped() {
        StateFixture fixture;
        fixture.center->grants = true;
        {
            AppState state(fixture.services());
            QCoreApplication::processEvents();
            fixture.center->forgetCalls();
            state.requestNotifications();
        }
        QCoreApplication::processEvents();
        QCOMPARE(fixture.center->calls, QStringList{QStringLiteral("authorize:6")});
    }
};

QTEST_GUILESS_MAIN(AppStateRemindersTest)
#include "tst_app_state_reminders.moc"
