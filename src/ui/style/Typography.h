#pragma once

#include <QFont>

namespace kelmo::ui::Type {

enum class Weight { ultraLight, light, regular, medium, semibold, bold };

// The UI families for the desktop's font: its face with Han characters in Simplified Chinese
// forms, or the Simplified Chinese face where the desktop names only the generic sans-serif.
QStringList uiFamilies(const QFont& desktop);
// Makes the application font (menus, dialogs, any widget without a font of its own) use the
// UI families at the desktop's size.
void applyToApplication();

// The desktop's UI face at `pixels` logical pixels, Han characters in Simplified Chinese forms.
QFont system(int pixels, Weight weight = Weight::regular);
// The serif display face for headings.
QFont display(int pixels);

} // namespace kelmo::ui::Type
