/*
 * Holds one process-wide applier in a function-local static; apply() forwards to it only while it
 * is set.
 */
#include "state/AppAppearance.h"

namespace kelmo::AppAppearance {

namespace {
std::function<void(const QString&)>& applier() {
    static std::function<void(const QString&)> fn;
    return fn;
}
} // namespace

void apply(const QString& appearance) {
    if (applier())
        applier()(appearance);
}

void setApplier(std::function<void(const QString&)> fn) {
    applier() = std::move(fn);
}

} // namespace kelmo::AppAppearance
