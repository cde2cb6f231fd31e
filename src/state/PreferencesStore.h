#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace kelmo {

// The user's preferences store (QSettings in its native format by default).
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;
    virtual std::optional<QString> string(const QString& key) const = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
};

std::shared_ptr<PreferencesStore> settingsPreferencesStore();

} // namespace kelmo
