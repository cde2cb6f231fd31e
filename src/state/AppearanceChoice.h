#pragma once

#include <QString>
#include <optional>

namespace kelmo {

// The user's choice of appearance: forced light or dark, or whatever the desktop prefers.
enum class AppearanceChoice { followDesktop, light, dark };

// The choice a stored text names: exactly "light" or "dark" (case matters); any other text, or
// none, follows the desktop.
AppearanceChoice appearanceChoiceOf(const std::optional<QString>& stored);

// The text a choice is stored as: "auto", "light" or "dark".
QString storedText(AppearanceChoice choice);

} // namespace kelmo
