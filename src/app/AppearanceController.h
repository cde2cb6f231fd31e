#pragma once

#include "state/AppearanceChoice.h"
#include "ui/style/Appearance.h"

#include <QObject>

namespace kelmo {

class DesktopSettings;

// Realises the appearance choice: light and dark force it; following the desktop follows it
// also when the desktop switches while the application runs.
class AppearanceController : public QObject {
    Q_OBJECT
public:
    explicit AppearanceController(DesktopSettings& desktop, QObject* parent = nullptr);

    void apply(AppearanceChoice choice);
    // The appearance the choice and the desktop give right now.
    ui::Appearance resolved() const;

private:
    void update();

    DesktopSettings& m_desktop;
    AppearanceChoice m_choice = AppearanceChoice::followDesktop;
};

} // namespace kelmo
