#include "state/PreferencesStore.h"

#include <QSettings>

namespace kelmo {

namespace {
class SettingsPreferencesStore final : public PreferencesStore {
public:
    SettingsPreferencesStore()
        : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral(KELMO_APP_ID),
                     QStringLiteral("kelmo")) {}

    std::optional<QString> string(const QString& key) const override {
        const QVariant value = m_settings.value(key);
        // Only a text counts; a list or anything else under the key is as good as nothing.
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    }

    void setString(const QString& key, const QString& value) override {
        m_settings.setValue(key, value);
        // Written at once so that a crash or a second reader never sees the old choice.
        m_settings.sync();
    }

private:
    mutable QSettings m_settings;
};
} // namespace

std::shared_ptr<PreferencesStore> settingsPreferencesStore() {
    return std::make_shared<SettingsPreferencesStore>();
}

} // namespace kelmo
