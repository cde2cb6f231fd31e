#pragma once

#include <QFont>

namespace kelmo::ui::Type {

enum class Weight { ultraLight, light, regular, medium, semibold, bold };

// The desktop's UI face at `pixels` logical pixels, Han characters in Simplified Chinese forms.
QFont system(int pixels, Weight weight = Weight::regular);
// The serif display face for headings.
QFont display(int pixels);

} // namespace kelmo::ui::Type
