/*
 * Asks the desktop's file chooser, over the session bus, for one file to open or save, and tells
 * whether that chooser can be reached at all. available() checks that the portal service is
 * running or can be started, then waits a bounded time for it to answer a property read. choose()
 * first subscribes to the Response signal on the request path it predicts from its own bus name
 * and a random token. It then sends OpenFile or SaveFile with the filters marshalled as D-Bus
 * structures and runs a local event loop until the answer comes. registerTypes() must run before
 * any filter is marshalled.
 */
#include "ui/interchange/PortalFileChooser.h"

#include "ui/interchange/FileChooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>

namespace kelmo::ui {

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Long enough for the portal to be started on demand, short enough not to stall the menu.
constexpr int probeMilliseconds = 3000;

// One pattern of a filter: 0 for a glob, 1 for a MIME type.
struct FilterRule {
    uint type = 0;
    QString pattern;
};
struct Filter {
    QString name;
    QList<FilterRule> rules;
};
} // namespace
} // namespace kelmo::ui

Q_DECLARE_METATYPE(kelmo::ui::FilterRule)
Q_DECLARE_METATYPE(kelmo::ui::Filter)

namespace kelmo::ui {

namespace {
// Written in this order so that a rule goes out as the portal's (us) structure: the type, then the
// pattern.
QDBusArgument& operator<<(QDBusArgument& out, const FilterRule& rule) {
    out.beginStructure();
    out << rule.type << rule.pattern;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, FilterRule& rule) {
    in.beginStructure();
    in >> rule.type >> rule.pattern;
    in.endStructure();
    return in;
}
// A filter goes out as (sa(us)): its name, then its rules, each marshalled by the rule operator
// above.
QDBusArgument& operator<<(QDBusArgument& out, const Filter& filter) {
    out.beginStructure();
    out << filter.name << filter.rules;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Filter& filter) {
    in.beginStructure();
    in >> filter.name >> filter.rules;
    in.endStructure();
    return in;
}

// The static's initializer runs only on the first call, so the four types are registered with Qt's
// D-Bus marshalling once per process.
void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<FilterRule>();
        qDBusRegisterMetaType<QList<FilterRule>>();
        qDBusRegisterMetaType<Filter>();
        qDBusRegisterMetaType<QList<Filter>>();
        return true;
    }();
    Q_UNUSED(done);
}

// Always yields exactly one filter, named by the request, with one glob rule per pattern. choose()
// relies on this when it takes constFirst as the current filter. With no globs the rule list is
// empty.
QList<Filter> filtersOf(const FileRequest& request) {
    Filter files{request.filterName, {}};
    for (const QString& glob : request.globs)
        files.rules.append({0, glob});
    return {files};
}

// The window the chooser belongs to, as the portal names windows on X11.
QString parentWindow(QWidget* parent) {
    if (!parent || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    // The top-level window's id in hexadecimal, e.g. window 0x3a00007 gives "x11:3a00007"; on any
    // other platform, or without a parent, the text is empty.
    return QStringLiteral("x11:") + QString::number(parent->window()->winId(), 16);
}

// The portal's folder arguments are bytes ending in a zero.
QByteArray folderBytes(const QString& folder) {
    QByteArray bytes = QFile::encodeName(folder);
    // encodeName gives the path in the local file-name encoding, and the zero is appended by hand.
    bytes.append('\0');
    return bytes;
}

// Waits for the Response of one request object, in a loop of its own.
class ResponseWaiter : public QObject {
    Q_OBJECT
public:
    // Quit by response(), which makes exec() in choose() return.
    QEventLoop loop;
    // Stays empty unless a Response arrived, so a missing answer is told apart from every code.
    std::optional<uint> code;
    QVariantMap results;

public Q_SLOTS:
    void response(uint answer, const QVariantMap& answered) {
        code = answer;
        results = answered;
        loop.quit();
    }
};
} // namespace

bool PortalFileChooser::available() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface* names = bus.interface();
    // Either running now or startable on demand by the bus; the second check is itself a blocking
    // bus call.
    if (!names->isServiceRegistered(service) &&
        !names->activatableServiceNames().value().contains(service))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << chooser << QStringLiteral("version");
    // A reply, rather than an error or a timeout, shows that the service answers for the
    // FileChooser interface.
    const QDBusMessage reply = bus.call(get, QDBus::Block, probeMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> PortalFileChooser::choose(QWidget* parent, const FileRequest& request,
                                                 Mode mode) {
    registerTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The request object's path is known before the call, so that its answer cannot come
    // before we listen for it.
    const QString token =
        QStringLiteral("kelmo") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // The unique name ":1.42" becomes "1_42", the form the portal puts in request paths, giving
    // e.g. /org/freedesktop/portal/desktop/request/1_42/kelmo plus twelve hex digits.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString handle =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    ResponseWaiter waiter;
    // If the subscription cannot be made, nothing is asked, and the caller treats the result as a
    // portal failure.
    if (!bus.connect(service, handle, requestInterface, QStringLiteral("Response"), &waiter,
                     SLOT(response(uint, QVariantMap))))
        return std::nullopt;

    QVariantMap options;
    // The token the portal uses for the request path, which makes it match the handle subscribed
    // to above.
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("modal"), true);
    const QList<Filter> filters = filtersOf(request);
    options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
    options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.constFirst()));
    if (!request.folder.isEmpty())
        options.insert(QStringLiteral("current_folder"), folderBytes(request.folder));
    // Only a save gets a suggested name.
    if (mode == Mode::save && !request.suggestedName.isEmpty())
        options.insert(QStringLiteral("current_name"), request.suggestedName);

    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, chooser,
        mode == Mode::open ? QStringLiteral("OpenFile") : QStringLiteral("SaveFile"));
    call << parentWindow(parent) << request.title << options;
    // The reply only starts the request; the choice arrives later as a Response signal.
    const QDBusMessage started = bus.call(call);
    if (started.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(service, handle, requestInterface, QStringLiteral("Response"), &waiter,
                       SLOT(response(uint, QVariantMap)));
        return std::nullopt;
    }
    // The chooser is modal to the window; the window's own input waits meanwhile.
    QPointer<QWidget> blocked = parent ? parent->window() : nullptr;
    if (blocked)
        blocked->setEnabled(false);
    // Other events go on being handled here until response() quits the loop.
    waiter.loop.exec();
    if (blocked)
        blocked->setEnabled(true);
    // The waiter lives on this stack frame, so it must not stay connected once choose() returns.
    bus.disconnect(service, handle, requestInterface, QStringLiteral("Response"), &waiter,
                   SLOT(response(uint, QVariantMap)));

    // 0: chosen; 1: cancelled; anything else: the portal could not ask.
    if (waiter.code == 1u)
        return QString();
    // Also taken when no code arrived at all, since an empty optional equals neither 0 nor 1.
    if (waiter.code != 0u)
        return std::nullopt;
    const QStringList uris = waiter.results.value(QStringLiteral("uris")).toStringList();
    // An empty list gives an empty URL. That URL, like a URI that is not a local file, yields
    // empty text, the same answer as a cancel.
    const QUrl chosen(uris.value(0));
    return chosen.isLocalFile() ? chosen.toLocalFile() : QString();
}

} // namespace kelmo::ui

#include "PortalFileChooser.moc"
