#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace kelmo {

// The process environment. Presence matters: an empty value is a value.
class Environment {
public:
    virtual ~Environment() = default;
    virtual std::optional<QString> value(const QString& name) const = 0;
};

std::shared_ptr<Environment> processEnvironment();

} // namespace kelmo
