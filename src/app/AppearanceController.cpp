#include "app/AppearanceController.h"

#include "app/DesktopSettings.h"
#include "state/AppAppearance.h"

namespace kelmo {

AppearanceController::AppearanceController(DesktopSettings& desktop, QObject* parent)
    : QObject(parent), m_desktop(desktop) {
    connect(&desktop, &DesktopSettings::changed, this, [this] {
        if (m_mode == Mode::followDesktop)
            update();
    });
    AppAppearance::setApplier([this](const QString& appearance) { apply(appearance); });
}

AppearanceController::~AppearanceController() {
    AppAppearance::setApplier({});
}

void AppearanceController::apply(const QString& appearance) {
    // Exact, case-sensitive texts; anything else follows the desktop.
    if (appearance == QLatin1String("light"))
        m_mode = Mode::light;
    else if (appearance == QLatin1String("dark"))
        m_mode = Mode::dark;
    else
        m_mode = Mode::followDesktop;
    update();
}

ui::Appearance AppearanceController::resolved() const {
    switch (m_mode) {
    case Mode::light:
        return ui::Appearance::light;
    case Mode::dark:
        return ui::Appearance::dark;
    case Mode::followDesktop:
        break;
    }
    return m_desktop.prefersDark() ? ui::Appearance::dark : ui::Appearance::light;
}

void AppearanceController::update() {
    ui::setEffectiveAppearance(resolved());
}

} // namespace kelmo
