/*
 * Runs the application on a real session bus where fake settings-portal and notification servers
 * are started. It checks that the appearance and reduced motion follow portal changes while the
 * window is up, and that closing the window with no tray posts a background notice only once. Each
 * test starts its fake server before it builds a DesktopFixture. The notice's shown flag lives in
 * the fixture's preferences. The close test hands those preferences to a second fixture so that it
 * stands for a later run.
 */
#include "app/BackgroundNotice.h"
#include "app/DesktopSettings.h"
#include "app/KelmoApp.h"
#include "app/MainWindow.h"
#include "state/AppState.h"
#include "state/notifications/DesktopNotifications.h"
#include "support/FakeNotificationServer.h"
#include "support/FakeSettingsPortal.h"
#include "support/TestServices.h"
#include "ui/main/ContentView.h"
#include "ui/main/FeedbackToast.h"
#include "ui/style/Appearance.h"
#include "ui/style/ApplicationLook.h"
#include "ui/style/Ink.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusPendingReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The tests set uint values on this group and key. As the assertions below show, 1 gives dark, 2
// gives light, and 0 leaves the choice to the desktop's palette.
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The application as it runs on a desktop: a real session bus with the settings portal on it.
struct DesktopFixture {
    // Builds only the KelmoApp. The factory that makes the AppState from the StateFixture's
    // services runs during launch, not here.
    DesktopFixture() {
        app = std::make_unique<KelmoApp>(
            [this] { return std::make_unique<AppState>(fixture.services()); });
    }
    // Returns null when launch shows no main window, and also when the window is not exposed
    // within QTest's default wait. Callers can therefore QVERIFY the result alone.
    MainWindow* launch() {
        app->launch(fixture.preferences);
        MainWindow* window = app->mainWindow();
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }
    // Compares the content's Window colour with the dark variant of the page ink. Any other
    // colour, the light one included, counts as not dark.
    bool windowIsDark() const {
        return app->mainWindow()->content()->palette().color(QPalette::Window) ==
               ui::Ink::variant(ui::Ink::Role::page, true);
    }

    StateFixture fixture;
    // Declared after fixture, so it is destroyed first and the state never outlives the services
    // it was built from.
    std::unique_ptr<KelmoApp> app;
};

// Closes the main window as the window manager does and waits until it is gone.
bool closeMainWindow(KelmoApp& app) {
    // The QPointer turns null once the window object is deleted, which is what the wait watches
    // for. A window that only hid would make the wait time out and return false.
    QPointer<MainWindow> window = app.mainWindow();
    if (!window)
        return false;
    window->close();
    return QTest::qWaitFor([&] { return !window; });
}

// A round trip to the notification server: a Notify sent before it has been handled by then.
bool notificationServerCaughtUp() {
    // Blocks until the probe's reply arrives or its 5000 ms timeout passes. An error or a timeout
    // gives false.
    QDBusPendingCall call = DesktopNotifications::probe(QDBusConnection::sessionBus(), 5000);
    call.waitForFinished();
    return !call.isError();
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        ui::installApplicationLook();
        // Several tests close the main window and expect the process and its KelmoApp to live on
        // afterwards, so quitting on the last close is turned off.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void automaticAppearanceFollowsThePortalWhileRunning() {
        FakeSettingsPortal portal;
        portal.preset(appearanceGroup, colorScheme, QVariant::fromValue(uint(1)));
        QVERIFY(portal.start());
        DesktopFixture f;
        QVERIFY(f.app->desktop().followsChanges());
        QVERIFY(f.launch());
        QCOMPARE(ui::effectiveAppearance(), ui::Appearance::dark);
        QVERIFY(f.windowIsDark());

        // The window is already open, so the new value has to travel over the bus as a change.
        // QTRY polls until it arrives.
        portal.set(appearanceGroup, colorScheme, QVariant::fromValue(uint(2)));
        QTRY_COMPARE(ui::effectiveAppearance(), ui::Appearance::light);
        QTRY_VERIFY(!f.windowIsDark());
        portal.set(appearanceGroup, colorScheme, QVariant::fromValue(uint(1)));
        QTRY_VERIFY(f.windowIsDark());
        // No preference from the desktop: the desktop's palette decides, and it is light here.
        portal.set(appearanceGroup, colorScheme, QVariant::fromValue(uint(0)));
        QTRY_VERIFY(!f.windowIsDark());

        // A chosen appearance stays whatever the desktop says.
        f.app->state().setAppearance(AppearanceChoice::dark);
        QTRY_VERIFY(f.windowIsDark());
        portal.set(appearanceGroup, colorScheme, QVariant::fromValue(uint(2)));
        // Waiting until the desktop object has recorded 2 proves the change was read. The plain
        // QVERIFY that follows then shows the chosen dark appearance holding against it, not a
        // signal that is still in flight.
        QTRY_COMPARE(f.app->desktop().portalColorScheme(), std::optional<int>(2));
        QVERIFY(f.windowIsDark());
        // Going back to following picks up the last portal value, 2, so the window turns light.
        f.app->state().setAppearance(AppearanceChoice::followDesktop);
        QTRY_VERIFY(!f.windowIsDark());
    }

    // Three portal settings govern motion, and each row gives the value for animations on and for
    // reduced motion. The first key reads the opposite way to the other two, so its moving value
    // is 0 and its still value is 1.
    void reducedMotionFollowsThePortalWhileRunning_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("moving");
        QTest::addColumn<QVariant>("still");
        QTest::addRow("freedesktop")
            << appearanceGroup << QStringLiteral("reduced-motion") << QVariant::fromValue(uint(0))
            << QVariant::fromValue(uint(1));
        QTest::addRow("GNOME") << QStringLiteral("org.gnome.desktop.interface")
                               << QStringLiteral("enable-animations") << QVariant(true)
                               << QVariant(false);
        QTest::addRow("KDE") << QStringLiteral("org.kde.kdeglobals.KDE")
                             << QStringLiteral("AnimationDurationFactor") << QVariant(1.0)
                             << QVariant(0.0);
    }
    void reducedMotionFollowsThePortalWhileRunning() {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QVariant, moving);
        QFETCH(QVariant, still);
        FakeSettingsPortal portal;
        portal.preset(group, key, moving);
        QVERIFY(portal.start());
        DesktopFixture f;
        MainWindow* window = f.launch();
        QVERIFY(window);
        // The toast is the reader checked here. It starts out moving because the preset value
        // allowed motion.
        QVERIFY(!window->content()->toast()->reduceMotion());
        portal.set(group, key, still);
        QTRY_VERIFY(window->content()->toast()->reduceMotion());
        portal.set(group, key, moving);
        QTRY_VERIFY(!window->content()->toast()->reduceMotion());
    }

    // No tray icon here (no tray host on this bus): closing the window leaves 栖页 running out
    // of sight, which a notification says the first time, and only then.
    void closingWithoutATraySaysOnceHowToQuit() {
        FakeNotificationServer server;
        QVERIFY(server.start());
        DesktopFixture f;
        QVERIFY(f.launch());
        QVERIFY(closeMainWindow(*f.app));
        QTRY_COMPARE(server.shown().size(), 1);
        const NotifyCall notice = server.shown().first();
        QCOMPARE(notice.appName, QStringLiteral("栖页"));
        QCOMPARE(notice.summary, QStringLiteral("栖页仍在后台运行"));
        QVERIFY(notice.body.contains(QStringLiteral("Ctrl+Q")));
        QVERIFY(notice.body.contains(QStringLiteral("“文件 → 退出”")));
        // The notice must be silent: it carries no sound-name hint.
        QVERIFY(!notice.hints.contains(QStringLiteral("sound-name")));
        // The preference is written only after the server has shown the notice, so QTRY waits for
        // it. It is stored as the string true under the notice's key.
        QTRY_COMPARE(f.fixture.preferences->values.value(BackgroundNotice::preferenceKey),
                     QStringLiteral("true"));
        // The process lives on and a second start brings the window back.
        f.app->reopen();
        QVERIFY(f.app->mainWindow());

        // Not again: neither in this run nor in the next.
        QVERIFY(closeMainWindow(*f.app));
        // This round trip makes sure any second Notify has reached the server before the count is
        // compared.
        QVERIFY(notificationServerCaughtUp());
        QCOMPARE(server.shown().size(), 1);
        DesktopFixture next;
        // Sharing the preferences object makes the new fixture a later run for the same user, so
        // the stored flag holds the notice back.
        next.fixture.preferences = f.fixture.preferences;
        QVERIFY(next.launch());
        QVERIFY(closeMainWindow(*next.app));
        QVERIFY(notificationServerCaughtUp());
        QCOMPARE(server.shown().size(), 1);
    }

    // A notice no server could show was not said: the next close says it.
    void unseenNoticeIsSaidAtTheNextClose() {
        FakeNotificationServer server;
        QVERIFY(server.start());
        // The server rejects every Notify, so the notice is answered false and its key stays
        // unwritten.
        server.setFailing(true);
        DesktopFixture f;
        QVERIFY(f.launch());
        auto* notice = f.app->findChild<BackgroundNotice*>();
        QVERIFY(notice);
        QSignalSpy answered(notice, &BackgroundNotice::answered);
        QVERIFY(closeMainWindow(*f.app));
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(answered.first().first().toBool(), false);
        QCOMPARE(server.rejected(), 1);
        QVERIFY(!f.fixture.preferences->values.contains(BackgroundNotice::preferenceKey));

        // With the server working again, the next close tries again. answered now reports true,
        // one notice is shown and the key is stored.
        server.setFailing(false);
        f.app->reopen();
        QVERIFY(closeMainWindow(*f.app));
        QTRY_COMPARE(answered.size(), 2);
        QCOMPARE(answered.last().first().toBool(), true);
        QCOMPARE(server.shown().size(), 1);
        QVERIFY(f.fixture.preferences->values.contains(BackgroundNotice::preferenceKey));
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_dbus_desktop.moc"
