#pragma once

#include <QString>
#include <functional>

namespace kelmo::AppAppearance {

// Applies "light", "dark" or anything else (follow the desktop) to the whole application.
// Does nothing until the application has registered how to do it.
void apply(const QString& appearance);

// Registered by the application once it exists; an empty function unregisters.
void setApplier(std::function<void(const QString&)> applier);

} // namespace kelmo::AppAppearance
