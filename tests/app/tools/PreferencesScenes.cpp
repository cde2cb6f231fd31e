// The settings view with notifications off and on, light and dark.
#include "Camera.h"
#include "Scenes.h"
#include "state/AppState.h"
#include "support/TestServices.h"
#include "ui/preferences/PreferencesView.h"
#include "ui/style/Appearance.h"

#include <QCoreApplication>
#include <QTest>

namespace kelmo::test {
namespace {

// Builds the picture's name from the notification state and the appearance, and does no setup at
// all when the camera does not want that name. Any setup step that does not complete reports the
// name to the camera as failed instead of saving a picture.
void shoot(Camera& camera, bool enabled, bool dark) {
    const QString name =
        QStringLiteral("preferences-") + (enabled ? "on" : "off") + appearanceSuffix(dark);
    if (!camera.wants(name))
        return;
    // The appearance is set before the fixture, state and view exist, so the view is built and
    // drawn in it from the start.
    ui::setEffectiveAppearance(dark ? ui::Appearance::dark : ui::Appearance::light);
    StateFixture fixture;
    if (enabled)
        fixture.center->settingsAnswer = AuthorizationStatus::authorized;
    fixture.preferences->values.insert(QStringLiteral("appearance"),
                                       dark ? QStringLiteral("dark") : QStringLiteral("auto"));
    AppServices services = fixture.services();
    if (enabled) {
        // Turned on by default once notifications are on.
        services.autostart = std::make_shared<AutostartEntry>(
            QDir(fixture.temporary.path()).filePath(QStringLiteral("autostart/e.desktop")),
            QCoreApplication::applicationFilePath());
        // The entry must be installed before the state is made from these services; a failed
        // install ends this picture as a failure.
        if (!services.autostart->install()) {
            camera.fail(name);
            return;
        }
    }
    AppState state(services);
    // The state may learn the notification setting only after it is built, so the picture waits
    // until it reports the expected value.
    if (!QTest::qWaitFor([&] { return state.notificationsEnabled() == enabled; })) {
        camera.fail(name);
        return;
    }

    ui::PreferencesView view(state);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        camera.fail(name);
        return;
    }
    // Lets pending layout and paint events run so the saved picture shows the finished view.
    QCoreApplication::processEvents();
    camera.save(name, view);
}

} // namespace

void shootPreferences(Camera& camera) {
    for (const bool dark : {false, true}) {
        shoot(camera, false, dark);
        shoot(camera, true, dark);
    }
    // Restores light so any scene that runs afterwards starts from the same appearance.
    ui::setEffectiveAppearance(ui::Appearance::light);
}

} // namespace kelmo::test
