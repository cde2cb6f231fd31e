/*
 * apply records the choice and sets the effective appearance at once. A desktop change sets it
 * again only while the choice follows the desktop, so a forced light or dark appearance stays put.
 */
#include "app/AppearanceController.h"

#include "app/DesktopSettings.h"

namespace kelmo {

AppearanceController::AppearanceController(DesktopSettings& desktop, QObject* parent)
    : QObject(parent), m_desktop(desktop) {
    connect(&desktop, &DesktopSettings::changed, this, [this] {
        if (m_choice == AppearanceChoice::followDesktop)
            update();
    });
}

void AppearanceController::apply(AppearanceChoice choice) {
    m_choice = choice;
    update();
}

ui::Appearance AppearanceController::resolved() const {
    switch (m_choice) {
    case AppearanceChoice::light:
        return ui::Appearance::light;
    case AppearanceChoice::dark:
        return ui::Appearance::dark;
    case AppearanceChoice::followDesktop:
        break;
    }
    // Following the desktop falls through to here, where the desktop's dark preference decides.
    return m_desktop.prefersDark() ? ui::Appearance::dark : ui::Appearance::light;
}

void AppearanceController::update() {
    ui::setEffectiveAppearance(resolved());
}

} // namespace kelmo
