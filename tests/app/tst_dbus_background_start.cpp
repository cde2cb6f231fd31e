#include "app/ApplicationService.h"
#include "app/KelmoApp.h"
#include "app/MainWindow.h"
#include "state/AppState.h"
#include "state/notifications/LocalNotificationService.h"
#include "support/FakeNotificationServer.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"
#include "ui/editor/ItemEditor.h"
#include "ui/main/ContentView.h"
#include "ui/style/ApplicationLook.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The application over the real notification service on the test's private bus, started in
// the background at 08:59:59.5 on 1 May 2025 in Shanghai, with one birthday that is reminded
// at 09:00 that day and three days ahead of 4 May. The service reads the state's clock, which
// stands still until the test moves it.
struct BackgroundRun {
    BackgroundRun()
        : fixture(QDateTime(QDate(2025, 5, 1), QTime(8, 59, 59, 500)),
                  QByteArrayLiteral("Asia/Shanghai")) {
        service = std::make_shared<LocalNotificationService>(
            QDir(fixture.temporary.path()).filePath(QStringLiteral("state")), fixture.clock,
            QDBusConnection::sessionBus());

        birthday = makeItem(ItemKind::birthday, QStringLiteral("小林生日"), Day(1990, 5, 4));
        birthday.remind = true;
        birthday.remindAhead = 3;
        fixture.store(DayDocument{1, {birthday}});

        app = std::make_unique<KelmoApp>([this] {
            AppServices services = fixture.services();
            services.notificationCenter = service;
            return std::make_unique<AppState>(services);
        });
    }
    ~BackgroundRun() { app.reset(); }

    bool grant() {
        bool granted = false;
        service->requestAuthorization(
            alertOption | soundOption,
            [&](bool answer, std::optional<QString>) { granted = answer; });
        return QTest::qWaitFor([&] { return granted; });
    }
    // Nine o'clock comes, and the service looks at the clock as its timer would then.
    void nineOClock() {
        fixture.setLocalNow(QDateTime(QDate(2025, 5, 1), QTime(9, 0)));
        service->replan();
    }
    static QList<QWidget*> visibleWindows() {
        QList<QWidget*> visible;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                visible << widget;
        return visible;
    }

    StateFixture fixture;
    FakeNotificationServer server;
    std::shared_ptr<LocalNotificationService> service;
    DayItem birthday;
    std::unique_ptr<KelmoApp> app;
};

} // namespace

class BackgroundStartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        ui::installApplicationLook();
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void deliversWithoutAWindowAndAClickBringsTheItem() {
        BackgroundRun run;
        QVERIFY(run.server.start());
        QVERIFY(run.grant());
        // A click takes the path of a later start: through the application service.
        ApplicationService service(run.fixture.dataDirectory);
        QObject::connect(&service, &ApplicationService::activated, run.app.get(),
                         &KelmoApp::reopen);
        run.app->setActivation(&service);
        QSignalSpy activated(&service, &ApplicationService::activated);
        run.app->launch(run.fixture.preferences, KelmoApp::Start::background);

        // Nothing on screen, yet the reminder ahead arrives at 09:00.
        QVERIFY(run.app->hasState());
        QVERIFY(!run.app->mainWindow());
        // Planned: the reminder ahead today, the day's own on 4 May.
        QTRY_COMPARE(run.service->pendingRequests().size(), 2);
        run.nineOClock();
        QTRY_COMPARE(run.server.shown().size(), 1);
        const NotifyCall shown = run.server.shown().first();
        QCOMPARE(shown.summary, QStringLiteral("3 天后：生日"));
        QCOMPARE(shown.body, QStringLiteral("小林生日"));
        QVERIFY(BackgroundRun::visibleWindows().isEmpty());
        // The day's own request waits for 4 May.
        QCOMPARE(run.service->pendingRequests().size(), 1);
        QCOMPARE(run.service->pendingRequests().first().trigger,
                 (TriggerComponents{2025, 5, 4, 9, 0}));

        QCOMPARE(activated.size(), 0);
        run.server.invokeAction(shown.id);
        QTRY_VERIFY(run.app->mainWindow() && run.app->mainWindow()->isVisible());
        QCOMPARE(activated.size(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(run.app->mainWindow()));
        AppState& state = run.app->state();
        QCOMPARE(state.selectedDay(), Day(2025, 5, 4));
        // The sheet over the window holds the item.
        ui::ItemEditor* editor = nullptr;
        QTRY_VERIFY((editor = run.app->mainWindow()->findChild<ui::ItemEditor*>()));
        QCOMPARE(editor->draft().id, run.birthday.id);
        QVERIFY(editor->window()->isVisible());
    }

    // A request that comes before the launch (the bus delivers the launcher's request as soon
    // as the name is owned) is answered by it.
    void aRequestBeforeTheLaunchBringsTheWindowWithIt() {
        BackgroundRun run;
        run.app->reopen();
        QVERIFY(!run.app->mainWindow());
        run.app->launch(run.fixture.preferences, KelmoApp::Start::background);
        QVERIFY(run.app->mainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(run.app->mainWindow()));
    }

    void aReopenBringsTheWindow() {
        BackgroundRun run;
        run.app->launch(run.fixture.preferences, KelmoApp::Start::background);
        QVERIFY(run.app->hasState());
        QVERIFY(BackgroundRun::visibleWindows().isEmpty());
        run.app->reopen();
        QVERIFY(run.app->mainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(run.app->mainWindow()));
    }
};

QTEST_MAIN(BackgroundStartTest)
#include "tst_dbus_background_start.moc"
