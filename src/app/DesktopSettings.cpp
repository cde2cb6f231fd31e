/*
 * Reads the desktop's colour scheme and motion settings from the freedesktop settings portal and
 * keeps them current. The constructor takes the palette's darkness as a fallback. readPortal then
 * subscribes to SettingChanged and reads four keys: synchronously with a short timeout when the
 * portal is already registered, otherwise asynchronously so start-up does not wait. Every reply
 * and change passes through take, which unwraps the value and stores it by group and key.
 * prefersDark and reduceMotion combine the stored values with their fallbacks.
 */
#include "app/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPalette>

namespace kelmo {

namespace {
// The portal's service, object and interface, and the groups and keys read from it.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeAnimationsKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeAnimationsKey = QStringLiteral("AnimationDurationFactor");

// A running portal answers in milliseconds; one that has to be started first is read
// asynchronously instead, so start-up never waits for it.
constexpr int syncReadTimeoutMs = 300;

// The portal's Read wraps the value in one or more variants.
QVariant unwrap(QVariant value) {
    // Strips one variant layer per pass until the value is no longer a QDBusVariant.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// A Settings.Read call for one group and key, sent either blocking or asynchronously by the
// caller.
QDBusMessage readMessage(const QString& group, const QString& key) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    message << group << key;
    return message;
}
} // namespace

DesktopSettings::DesktopSettings(QObject* parent) : QObject(parent) {
    // Lightness runs from 0 to 255 and below 128 counts as dark: a window colour of lightness 40
    // gives dark, 200 gives light.
    m_paletteDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    readPortal();
}

void DesktopSettings::readPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, only the palette fallback and the environment variable remain.
    if (!bus.isConnected())
        return;
    // The bus matches a signal to the slot by the slot's parameter types, found by name; a
    // type not yet known by name makes the connection fail (it then only worked when debug
    // output had registered it by chance).
    qRegisterMetaType<QDBusVariant>();
    m_followsChanges =
        bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                    this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    if (!m_followsChanges)
        qWarning("Cannot follow the desktop's settings: %s", qPrintable(bus.lastError().message()));

    const QList<std::pair<QString, QString>> keys{{appearanceGroup, colorSchemeKey},
                                                  {appearanceGroup, reducedMotionKey},
                                                  {gnomeGroup, gnomeAnimationsKey},
                                                  {kdeGroup, kdeAnimationsKey}};
    // Checked once for all four keys, so the choice between blocking and asynchronous reads is the
    // same for each.
    const bool running = bus.interface() && bus.interface()->isServiceRegistered(portalService);
    for (const auto& [group, key] : keys) {
        if (running) {
            const QDBusMessage reply =
                bus.call(readMessage(group, key), QDBus::Block, syncReadTimeoutMs);
            // A timeout, error or empty reply leaves that setting as it was.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                take(group, key, reply.arguments().first());
            continue;
        }
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(readMessage(group, key)), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, group, key](QDBusPendingCallWatcher* call) {
                    const QDBusMessage reply = call->reply();
                    if (reply.type() == QDBusMessage::ReplyMessage &&
                        !reply.arguments().isEmpty()) {
                        take(group, key, reply.arguments().first());
                        // These answers come after construction, so listeners are told to re-read.
                        Q_EMIT changed();
                    }
                    call->deleteLater();
                });
    }
}

void DesktopSettings::settingChanged(const QString& group, const QString& key,
                                     const QDBusVariant& value) {
    take(group, key, value.variant());
    Q_EMIT changed();
}

void DesktopSettings::take(const QString& group, const QString& key, const QVariant& wrapped) {
    const QVariant value = unwrap(wrapped);
    if (group == appearanceGroup && key == colorSchemeKey) {
        bool ok = false;
        const int scheme = value.toInt(&ok);
        // A value that is not a number clears the scheme, so the palette decides again.
        m_colorScheme = ok ? std::optional<int>(scheme) : std::nullopt;
    } else if (group == appearanceGroup && key == reducedMotionKey) {
        bool ok = false;
        const int preference = value.toInt(&ok);
        // Only 1 means reduced motion; any other number gives an explicit false that outranks the
        // animation keys.
        m_reducedMotion = ok ? std::optional<bool>(preference == 1) : std::nullopt;
    } else if (group == gnomeGroup && key == gnomeAnimationsKey) {
        // GNOME's enable-animations set to false means animations are off.
        m_animationsOff = !value.toBool();
    } else if (group == kdeGroup && key == kdeAnimationsKey) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        // Only a factor of exactly 0 counts as off; 0.5 leaves animations on. The two animation
        // keys share one field, so whichever arrives last wins.
        if (ok)
            m_animationsOff = factor == 0.0;
    }
}

bool DesktopSettings::prefersDark() const {
    // Scheme 1 forces dark and 2 forces light; any other value, or no answer, falls back to the
    // palette.
    if (m_colorScheme == 1)
        return true;
    if (m_colorScheme == 2)
        return false;
    return m_paletteDark;
}

bool DesktopSettings::reduceMotion() const {
    // A non-empty environment value overrides the desktop: "0" means do not reduce motion, and
    // anything else means reduce.
    const QByteArray forced = qgetenv("QT_ACCESSIBILITY_REDUCE_MOTION");
    if (!forced.isEmpty())
        return forced != "0";
    // The portal's reduced-motion answer comes first, then the animation keys, then false.
    return m_reducedMotion.value_or(m_animationsOff.value_or(false));
}

} // namespace kelmo
