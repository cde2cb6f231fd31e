#pragma once

#include <QDBusAbstractAdaptor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace kelmo {

// What the application offers other programs of the user's session on the object path
// /org/kelmo/Kelmo under its well-known name: the desktop's org.freedesktop.Application
// (a later start, the launcher through D-Bus activation) and the data folder it runs on
// (org.kelmo.Kelmo, so that a later start that names another one can say which is open). The
// tray and a click on a reminder come in through the same signals.
class ApplicationService : public QObject {
    Q_OBJECT
public:
    static constexpr char objectPath[] = "/org/kelmo/Kelmo";
    static constexpr char applicationInterface[] = "org.freedesktop.Application";
    static constexpr char ownInterface[] = "org.kelmo.Kelmo";

    explicit ApplicationService(QString dataFolder, QObject* parent = nullptr);

    const QString& dataFolder() const { return m_dataFolder; }

    // Bring the application forward (org.freedesktop.Application.Activate).
    void activate();
    // An action by name; "quit" is the one there is. Unknown names are ignored.
    void activateAction(const QString& name);

Q_SIGNALS:
    void activated();
    void quitRequested();

private:
    QString m_dataFolder;
};

// org.freedesktop.Application. Files are not opened: 栖页 names no file type it opens, so a
// request to open files brings the window as Activate does.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(ApplicationService* service);

public Q_SLOTS:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& name, const QVariantList& parameter,
                        const QVariantMap& platformData);

private:
    ApplicationService* m_service;
};

// org.kelmo.Kelmo: the data folder, as the running instance names it.
class OwnAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kelmo.Kelmo")
    Q_PROPERTY(QString DataFolder READ dataFolder)
public:
    explicit OwnAdaptor(ApplicationService* service);
    QString dataFolder() const;

private:
    ApplicationService* m_service;
};

} // namespace kelmo
