#pragma once

namespace kelmo::ui {

// Whether the desktop blends translucent windows with what lies under them. On X11 that takes
// a compositing manager (without one, transparent pixels show black); Wayland always does.
// Asked at the moment a window needs it: a compositor can start or stop at any time.
bool desktopBlendsTranslucentWindows();

} // namespace kelmo::ui
