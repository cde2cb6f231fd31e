// Renders the settings view, light and dark, to PNG files for a visual check. Writes only when
// KELMO_SCREENSHOT_DIR names a folder; otherwise every case is skipped.
#include "state/AppState.h"
#include "support/TestServices.h"
#include "ui/preferences/PreferencesView.h"
#include "ui/style/Appearance.h"
#include "ui/style/ApplicationLook.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

class PreferencesScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("KELMO_SCREENSHOT_DIR"))
            QSKIP("KELMO_SCREENSHOT_DIR is not set");
        // The application look is installed once, before any view is built.
        ui::installApplicationLook();
    }

    void render_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("dark");
        QTest::newRow("off-light") << false << false;
        QTest::newRow("off-dark") << false << true;
        QTest::newRow("on-light") << true << false;
        QTest::newRow("on-dark") << true << true;
    }
    void render() {
        QFETCH(bool, enabled);
        QFETCH(bool, dark);
        // Each row sets the effective appearance before the state and view are built.
        ui::setEffectiveAppearance(dark ? ui::Appearance::dark : ui::Appearance::light);
        StateFixture fixture;
        if (enabled)
            fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        // The stored choice matches the rendered look: "dark", or "auto" for the light rows.
        fixture.preferences->values.insert(QStringLiteral("appearance"),
                                           dark ? QStringLiteral("dark") : QStringLiteral("auto"));
        AppServices services = fixture.services();
        if (enabled) {
            // Turned on by default once notifications are on.
            services.autostart = std::make_shared<AutostartEntry>(
                QDir(fixture.temporary.path()).filePath(QStringLiteral("autostart/e.desktop")),
                QCoreApplication::applicationFilePath());
            // The entry is installed so the start-at-login switch shows on; an authorization found
            // at start leaves it off without this.
            QVERIFY(services.autostart->install());
        }
        AppState state(services);
        // QTRY because the notification status arrives only after events are processed.
        QTRY_COMPARE(state.notificationsEnabled(), enabled);
        QCOMPARE(state.startsAtLogin(), enabled);

        ui::PreferencesView view(state);
        view.show();
        // Waiting for exposure and processing events lets layout and state updates reach the
        // screen before the grab.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        // For example, the enabled dark row writes preferences-on-dark.png.
        const QString path =
            QDir(qEnvironmentVariable("KELMO_SCREENSHOT_DIR"))
                .filePath(QStringLiteral("preferences-%1-%2.png")
                              .arg(enabled ? "on" : "off", dark ? "dark" : "light"));
        QVERIFY(view.grab().save(path));
        // Reset to light so the next row starts from the same appearance.
        ui::setEffectiveAppearance(ui::Appearance::light);
    }
};

QTEST_MAIN(PreferencesScreenshots)
#include "tst_preferences_screenshots.moc"
