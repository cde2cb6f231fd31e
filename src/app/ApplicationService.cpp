/*
 * Puts the application on the bus through two adaptors parented to the service. Their D-Bus calls
 * forward back into the service, which turns them into the Qt signals the rest of the application
 * listens to.
 */
#include "app/ApplicationService.h"

namespace kelmo {

ApplicationService::ApplicationService(QString dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)) {
    // The service is each adaptor's Qt parent, so the adaptors live and die with it.
    new ApplicationAdaptor(this);
    new OwnAdaptor(this);
}

void ApplicationService::activate() {
    Q_EMIT activated();
}

void ApplicationService::activateAction(const QString& name) {
    if (name == QLatin1String("quit"))
        Q_EMIT quitRequested();
    else
        qWarning("No action named %s", qPrintable(name));
}

ApplicationAdaptor::ApplicationAdaptor(ApplicationService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

void ApplicationAdaptor::Activate(const QVariantMap&) {
    m_service->activate();
}

// The URIs are ignored; opening files only brings the window forward.
void ApplicationAdaptor::Open(const QStringList&, const QVariantMap&) {
    m_service->activate();
}

void ApplicationAdaptor::ActivateAction(const QString& name, const QVariantList&,
                                        const QVariantMap&) {
    m_service->activateAction(name);
}

OwnAdaptor::OwnAdaptor(ApplicationService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString OwnAdaptor::dataFolder() const {
    return m_service->dataFolder();
}

} // namespace kelmo
