// One instance per user, with real processes of the application on a session bus of the test's
// own (a dbus-daemon per case, which also starts the program for the launcher): a later start
// brings the running one forward, whatever data folder it names; a start in the background
// leaves it alone; one that cannot reach it (no bus, another session's bus) is refused on a
// data folder or a reminder-state folder the running one holds, and never becomes a second
// writer or a second deliverer of reminders.
#include "app/ApplicationService.h"
#include "app/SingleInstance.h"
#include "storage/DataFolderLock.h"
#include "support/FileInspection.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelmo;
using testing::entries;

namespace {

// Any account but this one, for what another account does.
constexpr char strangerId[] = "65534";

bool waitForLine(QProcess& process, const QByteArray& prefix, QByteArray* line, int ms = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        while (process.canReadLine()) {
            const QByteArray read = process.readLine().trimmed();
            if (read.startsWith(prefix)) {
                *line = read;
                return true;
            }
        }
        process.waitForReadyRead(200);
        if (process.state() == QProcess::NotRunning && !process.canReadLine())
            return false;
    }
    return false;
}

bool finished(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(30000);
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// A session bus of the test's own: a dbus-daemon that starts programs named by the service
// files in `services`, with the environment it was given.
class PrivateBus {
public:
    PrivateBus(const QString& folder, const QProcessEnvironment& environment) {
        QDir().mkpath(folder + QStringLiteral("/services"));
        m_services = folder + QStringLiteral("/services");
        QFile config(folder + QStringLiteral("/bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(QStringLiteral(
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                         "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                         "busconfig.dtd\">\n"
                         "<busconfig><type>session</type><keep_umask/>"
                         "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                         "<servicedir>%1</servicedir>"
                         "<policy context=\"default\">"
                         "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(m_services)
                         .toUtf8());
        config.close();
        m_daemon.setProcessEnvironment(environment);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(),
                        QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1")});
        QByteArray line;
        if (waitForLine(m_daemon, "unix:", &line))
            m_address = QString::fromUtf8(line);
    }
    ~PrivateBus() { stop(m_daemon); }
    const QString& address() const { return m_address; }
    // What the programs it started print.
    QProcess& output() { return m_daemon; }
    bool offer(const QString& name, const QString& command) const {
        QFile file(m_services + QLatin1Char('/') + name + QStringLiteral(".service"));
        return file.open(QIODevice::WriteOnly) &&
               file.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n")
                              .arg(name, command)
                              .toUtf8()) > 0;
    }

private:
    QProcess m_daemon;
    QString m_services;
    QString m_address;
};

// A private home, data and state folders, and up to two session buses, for real processes of
// the built binary.
struct Sandbox {
    Sandbox() {
        for (const char* folder :
             {"home", "run", "run2", "config", "data", "state", "kelmo", "other", "buses"}) {
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
            QFile::setPermissions(path(folder),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    QString path(const char* folder) const {
        return QDir(root.path()).filePath(QString::fromLatin1(folder));
    }
    QString inSandbox(const QString& name) const {
        return name == QLatin1String("-") ? name : QDir(root.path()).filePath(name);
    }
    // `runtime` is the value of XDG_RUNTIME_DIR, or "-" to leave it unset; `bus` the session
    // bus, or empty for none.
    QProcessEnvironment environment(const QString& runtime, const QString& dataFolder,
                                    const QString& bus) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path("home"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtime != QLatin1String("-"))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        env.insert(QStringLiteral("KELMO_DATA_DIR"), dataFolder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KELMO_TRACE_WINDOWS"), QStringLiteral("1"));
        // Neither the user's bus nor one started for an X display.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (!bus.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        return env;
    }
    QProcessEnvironment environment() const {
        return environment(path("run"), path("kelmo"), bus ? bus->address() : QString());
    }
    void start(QProcess& process, const QProcessEnvironment& env,
               const QStringList& arguments = {}) const {
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KELMO_BINARY), arguments);
    }
    void start(QProcess& process, const QStringList& arguments = {}) const {
        start(process, environment(), arguments);
    }
    bool startBus() {
        bus = std::make_unique<PrivateBus>(path("buses") + QStringLiteral("/one"), environment());
        return !bus->address().isEmpty();
    }

    QTemporaryDir root;
    std::unique_ptr<PrivateBus> bus;
};

bool launched(QProcess& process) {
    QByteArray line;
    return waitForLine(process, "launched", &line) &&
           line == QByteArray("launched main-windows=1 visible=1");
}

// Runs `command` as another account (root only), with standard input kept open.
bool startAsStranger(QProcess& process, const QStringList& command) {
    process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=") + strangerId,
                                                         QStringLiteral("--regid=") + strangerId,
                                                         QStringLiteral("--clear-groups")} +
                                                 command);
    return process.waitForStarted(10000);
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLaterStartBringsTheRunningOneForward_data() {
        QTest::addColumn<QString>("folder"); // inside the sandbox
        QTest::addColumn<QString>("secondRuntime");
        QTest::addColumn<QString>("secondFolder");
        QTest::addColumn<bool>("namesTheRunningFolder");
        QTest::newRow("the same start") << "kelmo"
                                        << "run"
                                        << "kelmo" << false;
        QTest::newRow("the same folder through a link") << "kelmo"
                                                        << "run"
                                                        << "link" << false;
        QTest::newRow("a data folder not made yet") << "kelmo/new"
                                                    << "run"
                                                    << "kelmo/new" << false;
        // The user's instances would share one record of reminders.
        QTest::newRow("another data folder") << "kelmo"
                                             << "run"
                                             << "other" << true;
        QTest::newRow("another data folder not made yet") << "kelmo"
                                                          << "run"
                                                          << "other/new" << true;
        // As after su, ssh, cron or sudo -u: the bus is what finds the running one.
        QTest::newRow("another runtime folder") << "kelmo"
                                                << "run2"
                                                << "kelmo" << false;
        QTest::newRow("no runtime folder, another data folder") << "kelmo"
                                                                << "-"
                                                                << "other" << true;
    }
    void aLaterStartBringsTheRunningOneForward() {
        QFETCH(QString, folder);
        QFETCH(QString, secondRuntime);
        QFETCH(QString, secondFolder);
        QFETCH(bool, namesTheRunningFolder);
        Sandbox sandbox;
        QVERIFY(sandbox.startBus());
        QVERIFY(QFile::link(sandbox.path("kelmo"), sandbox.path("link")));
        QProcess first;
        sandbox.start(first, sandbox.environment(sandbox.path("run"), sandbox.inSandbox(folder),
                                                 sandbox.bus->address()));
        QVERIFY2(launched(first), first.readAllStandardError().constData());

        QProcess second;
        sandbox.start(second,
                      sandbox.environment(sandbox.inSandbox(secondRuntime),
                                          sandbox.inSandbox(secondFolder), sandbox.bus->address()));
        QVERIFY(finished(second));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        const QString said = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(second.exitCode() == 0, qPrintable(said));
        // It left without opening a window of its own.
        QVERIFY(!second.readAllStandardOutput().contains("launched"));
        // Whoever named another folder is told which one is open.
        QVERIFY2(said.contains(QStringLiteral("栖页已在运行")) == namesTheRunningFolder,
                 qPrintable(said));
        if (namesTheRunningFolder)
            QVERIFY2(said.contains(sandbox.inSandbox(folder)), qPrintable(said));

        // The running one took the request and still has its one visible window.
        QByteArray line;
        QVERIFY(waitForLine(first, "reopened", &line));
        QCOMPARE(line, QByteArray("reopened main-windows=1 visible=1"));
        QCOMPARE(first.state(), QProcess::Running);
        // Starting creates no data folder, nor anything in one.
        QCOMPARE(entries(sandbox.path("kelmo")), QStringList());
        QCOMPARE(entries(sandbox.path("other")), QStringList());
        stop(first);
    }

    void aStartInTheBackgroundLeavesTheRunningOneAlone_data() {
        QTest::addColumn<QString>("secondFolder");
        QTest::newRow("the same start") << "kelmo";
        QTest::newRow("another data folder") << "other";
    }
    void aStartInTheBackgroundLeavesTheRunningOneAlone() {
        QFETCH(QString, secondFolder);
        Sandbox sandbox;
        QVERIFY(sandbox.startBus());
        const QStringList background{QStringLiteral("--background")};
        QProcess first;
        sandbox.start(first, background);
        QByteArray line;
        QVERIFY2(waitForLine(first, "launched", &line), first.readAllStandardError().constData());
        QCOMPARE(line, QByteArray("launched main-windows=0 visible=0"));

        // Another start from the autostart entry: it leaves, and asks the running one nothing.
        QProcess second;
        sandbox.start(second,
                      sandbox.environment(sandbox.path("run"), sandbox.inSandbox(secondFolder),
                                          sandbox.bus->address()),
                      background);
        QVERIFY(finished(second));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QVERIFY(second.readAllStandardError().isEmpty());
        QCOMPARE(entries(sandbox.path("other")), QStringList());

        // Starting it as usual brings the window, and that is the only request it had.
        QProcess third;
        sandbox.start(third);
        QVERIFY(finished(third));
        QCOMPARE(third.exitCode(), 0);
        // The third start's request was answered, so its line is out: all of them are, once
        // the first has ended.
        stop(first);
        const QByteArray said = first.readAllStandardOutput();
        QCOMPARE(said.count("reopened"), 1);
        QVERIFY(said.contains("reopened main-windows=1 visible=1"));
    }

    // The launcher asks the bus for the application (DBusActivatable): the bus starts the
    // program its service file names, which then takes the request like any later one.
    void theLauncherStartsItThroughTheBus() {
        Sandbox sandbox;
        QVERIFY(sandbox.startBus());
        PrivateBus& bus = *sandbox.bus;
        QVERIFY(bus.offer(SingleInstance::busName(),
                          QStringLiteral(KELMO_BINARY " --gapplication-service")));
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("launcher"));
        QVERIFY(connection.isConnected());
        QDBusMessage activate = QDBusMessage::createMethodCall(
            SingleInstance::busName(), QString::fromLatin1(ApplicationService::objectPath),
            QString::fromLatin1(ApplicationService::applicationInterface),
            QStringLiteral("Activate"));
        activate << QVariantMap{{QStringLiteral("desktop-startup-id"), QStringLiteral("test")}};
        const QDBusMessage answer = connection.call(activate, QDBus::Block, 30000);
        QVERIFY2(answer.type() == QDBusMessage::ReplyMessage, qPrintable(answer.errorMessage()));
        QByteArray line;
        QVERIFY(waitForLine(bus.output(), "launched", &line));
        QCOMPARE(line, QByteArray("launched main-windows=1 visible=1"));

        // A later start finds the one the bus started.
        QProcess second;
        sandbox.start(second);
        QVERIFY(finished(second));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(waitForLine(bus.output(), "reopened", &line));
        QCOMPARE(line, QByteArray("reopened main-windows=1 visible=1"));

        // It serves the whole interface, and quits when asked to.
        QDBusMessage open = QDBusMessage::createMethodCall(
            SingleInstance::busName(), QString::fromLatin1(ApplicationService::objectPath),
            QString::fromLatin1(ApplicationService::applicationInterface), QStringLiteral("Open"));
        open << QStringList{QStringLiteral("file:///nothing.ics")} << QVariantMap();
        QCOMPARE(connection.call(open, QDBus::Block, 30000).type(), QDBusMessage::ReplyMessage);
        QVERIFY(waitForLine(bus.output(), "reopened", &line));
        QDBusMessage quit = QDBusMessage::createMethodCall(
            SingleInstance::busName(), QString::fromLatin1(ApplicationService::objectPath),
            QString::fromLatin1(ApplicationService::applicationInterface),
            QStringLiteral("ActivateAction"));
        quit << QStringLiteral("quit") << QVariantList() << QVariantMap();
        QCOMPARE(connection.call(quit, QDBus::Block, 30000).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(
            !connection.interface()->isServiceRegistered(SingleInstance::busName()), 30000);
        QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
    }

    void aStartThatCannotReachTheRunningOneIsRefused_data() {
        QTest::addColumn<QString>("buses"); // none, or two: each start in a session of its own
        QTest::addColumn<QString>("secondRuntime");
        QTest::addColumn<QString>("secondFolder");
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("message"); // empty: leaves without a word
        const QString dataFolder = QStringLiteral("栖页已在这个数据文件夹上打开");
        const QString stateFolder = QStringLiteral("栖页已在运行，它的提醒记录在");
        QTest::newRow("no bus, the same data folder") << "none"
                                                      << "run"
                                                      << "kelmo" << false << dataFolder;
        // The reminder record is the user's, whatever the runtime folder.
        QTest::newRow("no bus, another data folder and no runtime folder")
            << "none"
            << "-"
            << "other" << false << stateFolder;
        QTest::newRow("another session, the same data folder") << "two"
                                                               << "run2"
                                                               << "kelmo" << false << dataFolder;
        QTest::newRow("another session, another data folder") << "two"
                                                              << "run2"
                                                              << "other" << false << stateFolder;
        QTest::newRow("no bus, in the background") << "none"
                                                   << "-"
                                                   << "other" << true << "";
    }
    void aStartThatCannotReachTheRunningOneIsRefused() {
        QFETCH(QString, buses);
        QFETCH(QString, secondRuntime);
        QFETCH(QString, secondFolder);
        QFETCH(bool, background);
        QFETCH(QString, message);
        Sandbox sandbox;
        std::unique_ptr<PrivateBus> secondBus;
        if (buses == QLatin1String("two")) {
            QVERIFY(sandbox.startBus());
            secondBus = std::make_unique<PrivateBus>(sandbox.path("buses") + QStringLiteral("/two"),
                                                     sandbox.environment());
            QVERIFY(!secondBus->address().isEmpty());
        }
        QProcess first;
        sandbox.start(first);
        QVERIFY2(launched(first), first.readAllStandardError().constData());

        QProcess second;
        sandbox.start(second,
                      sandbox.environment(sandbox.inSandbox(secondRuntime),
                                          sandbox.inSandbox(secondFolder),
                                          secondBus ? secondBus->address() : QString()),
                      background ? QStringList{QStringLiteral("--background")} : QStringList());
        QVERIFY(finished(second));
        QVERIFY(!second.readAllStandardOutput().contains("launched"));
        const QString said = QString::fromUtf8(second.readAllStandardError());
        if (message.isEmpty()) {
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(said, QString());
        } else {
            QCOMPARE(second.exitCode(), 1);
            QVERIFY2(said.contains(message), qPrintable(said));
        }
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(entries(sandbox.path("other")), QStringList());
        stop(first);
    }

    // Another account that may read the data folder (the usual 0755 of a synced folder) holds
    // a lock on the folder and tries the lock file: 栖页 starts all the same.
    void anotherAccountCannotKeepItFromStarting() {
        if (::geteuid() != 0)
            QSKIP("acting as another account needs root");
        Sandbox sandbox;
        for (const QString& folder : {sandbox.root.path(), sandbox.path("kelmo")})
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QProcess holder;
        QVERIFY(
            startAsStranger(holder, {QStringLiteral("flock"), QStringLiteral("--nonblock"),
                                     sandbox.path("kelmo"), QStringLiteral("sh"),
                                     QStringLiteral("-c"), QStringLiteral("echo held; exec cat")}));
        QByteArray line;
        QVERIFY2(waitForLine(holder, "held", &line), holder.readAllStandardError().constData());

        QProcess first;
        sandbox.start(first);
        QVERIFY2(launched(first), first.readAllStandardError().constData());
        const QString lockFile = sandbox.path("kelmo") + QLatin1Char('/') +
                                 QString::fromLatin1(DataFolderLock::fileName);
        QCOMPARE(testing::modeOf(lockFile), mode_t(0600));
        QProcess taker;
        QVERIFY(startAsStranger(taker, {QStringLiteral("flock"), QStringLiteral("--nonblock"),
                                        lockFile, QStringLiteral("true")}));
        QVERIFY(finished(taker));
        QVERIFY(taker.exitCode() != 0);
        QVERIFY2(taker.readAllStandardError().contains("Permission denied"), "");
        stop(first);
        holder.closeWriteChannel();
        QVERIFY(finished(holder));
    }

    void aRealLaterStartReachesAnInstanceInProcess() {
        Sandbox sandbox;
        QVERIFY(sandbox.startBus());
        QDBusConnection bus =
            QDBusConnection::connectToBus(sandbox.bus->address(), QStringLiteral("instance"));
        {
            SingleInstance primary(sandbox.path("kelmo"), sandbox.path("state"), bus);
            QCOMPARE(primary.claim(), SingleInstance::Role::primary);
            QSignalSpy activated(&primary.service(), &ApplicationService::activated);

            QProcess second;
            sandbox.start(second, sandbox.environment(sandbox.path("run"), sandbox.path("other"),
                                                      sandbox.bus->address()));
            QTRY_COMPARE_WITH_TIMEOUT(activated.size(), 1, 30000);
            // The later start asks the running one for its data folder after Activate: this
            // process serves that question, so it must keep its event loop turning meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
            QCOMPARE(second.exitCode(), 0);
            // The folder is named as the running one was given it.
            QVERIFY(
                QString::fromUtf8(second.readAllStandardError()).contains(sandbox.path("kelmo")));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("instance"));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
