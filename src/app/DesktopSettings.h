#pragma once

#include <QDBusVariant>
#include <QObject>
#include <optional>

namespace kelmo {

// What the desktop says about colour scheme and motion, read from the freedesktop settings
// portal (org.freedesktop.portal.Settings) and followed while the application runs.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    // Create it before the application palette is changed: it remembers the desktop's own
    // palette as the fallback for the colour scheme.
    explicit DesktopSettings(QObject* parent = nullptr);

    // True when the desktop prefers dark: the portal's colour scheme when it states a
    // preference, else the lightness of the desktop's palette.
    bool prefersDark() const;
    // The portal's answer alone: 1 dark, 2 light, 0 or absent no preference.
    std::optional<int> portalColorScheme() const { return m_colorScheme; }
    // Reduced motion: QT_ACCESSIBILITY_REDUCE_MOTION set to anything but "0", else the portal's
    // own reduced-motion setting (1), else the desktop's animation switch (GNOME
    // enable-animations off, KDE animation factor 0).
    bool reduceMotion() const;
    // True once the portal's SettingChanged signal is connected, so changes are followed.
    bool followsChanges() const { return m_followsChanges; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void readPortal();
    void take(const QString& group, const QString& key, const QVariant& value);

    bool m_paletteDark = false;
    bool m_followsChanges = false;
    std::optional<int> m_colorScheme;
    std::optional<bool> m_reducedMotion;
    std::optional<bool> m_animationsOff;
};

} // namespace kelmo
