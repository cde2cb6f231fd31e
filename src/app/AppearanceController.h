#pragma once

#include "ui/style/Appearance.h"

#include <QObject>
#include <QString>

namespace kelmo {

class DesktopSettings;

// Realises the appearance choice: "light" and "dark" force it, anything else follows the
// desktop, also when the desktop switches while the application runs. Registers itself as the
// applier of AppAppearance for its lifetime.
class AppearanceController : public QObject {
    Q_OBJECT
public:
    explicit AppearanceController(DesktopSettings& desktop, QObject* parent = nullptr);
    ~AppearanceController() override;

    void apply(const QString& appearance);
    // The appearance the choice and the desktop give right now.
    ui::Appearance resolved() const;

private:
    void update();

    enum class Mode { followDesktop, light, dark };
    DesktopSettings& m_desktop;
    Mode m_mode = Mode::followDesktop;
};

} // namespace kelmo
