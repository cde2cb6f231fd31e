#pragma once

#include <QObject>

namespace kelmo::ui {

enum class Appearance { light, dark };

// The appearance windows are drawn in right now. Ink colours read it at paint time.
Appearance effectiveAppearance();

// Sets the effective appearance and, when it changed, switches the application palette, so
// every widget receives a palette change and repaints. Called by the appearance applier.
void setEffectiveAppearance(Appearance appearance);

} // namespace kelmo::ui
