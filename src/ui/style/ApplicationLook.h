#pragma once

namespace kelmo::ui {

// The look every window of the application shares, installed once the application object
// exists and before any widget: the Fusion style (light and dark look the same on every
// desktop), the UI font families as the application font, the icon font, and the toolkit's own
// texts in Chinese.
void installApplicationLook();

} // namespace kelmo::ui
