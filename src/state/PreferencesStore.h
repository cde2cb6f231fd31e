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
    // Why the stored preferences could not be read, for the user; nothing when all is well.
    virtual std::optional<QString> problem() const { return std::nullopt; }
};

// The file "kelmo.conf" in the application's folder of the user's configuration directory.
std::shared_ptr<PreferencesStore> settingsPreferencesStore();
// The same store on the file at `path`.
std::shared_ptr<PreferencesStore> settingsPreferencesStore(const QString& path);

} // namespace kelmo
