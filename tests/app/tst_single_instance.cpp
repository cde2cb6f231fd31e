// One instance per user, with real processes of the application: a second start hands over to
// the running one, whatever data folder it names; one that cannot reach it is refused on a data
// folder the running one holds, and never becomes a second writer. Lock and socket live in a
// folder only the user can write.
#include "app/LocalRequestChannel.h"
#include "app/SingleInstance.h"
#include "support/FileInspection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <future>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace kelmo;
using testing::entries;

namespace {

// Any user but this one: the owner of what "another user" leaves behind.
constexpr uid_t strangerUid = 65534;

// A private home, runtime and data folders for real processes of the built binary.
struct Sandbox {
    Sandbox() {
        for (const char* folder :
             {"home", "run", "run2", "config", "data", "state", "cache", "kelmo", "other"}) {
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
            QFile::setPermissions(path(folder),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    QString path(const char* folder) const {
        return QDir(root.path()).filePath(QString::fromLatin1(folder));
    }
    // `runtime` is the value of XDG_RUNTIME_DIR, or "-" to leave it unset.
    QProcessEnvironment environment(const QString& runtime, const QString& dataFolder) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path("home"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtime != QLatin1String("-"))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        env.insert(QStringLiteral("KELMO_DATA_DIR"), dataFolder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KELMO_TRACE_WINDOWS"), QStringLiteral("1"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }
    void start(QProcess& process, const QString& runtime, const QString& dataFolder,
               const QStringList& arguments = {}) const {
        process.setProcessEnvironment(environment(runtime, dataFolder));
        process.start(QStringLiteral(KELMO_BINARY), arguments);
    }
    void start(QProcess& process, const QStringList& arguments = {}) const {
        start(process, path("run"), path("kelmo"), arguments);
    }

    QTemporaryDir root;
};

bool waitForLine(QProcess& process, const QByteArray& prefix, QByteArray* line, int ms = 20000) {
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

bool launched(QProcess& process) {
    QByteArray line;
    return waitForLine(process, "launched", &line) &&
           line == QByteArray("launched main-windows=1 visible=1");
}

bool finished(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(20000);
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A socket at `path` that takes every request and answers "ok", as an impostor would; it
// counts what it was sent.
class ImpostorSocket {
public:
    explicit ImpostorSocket(const QString& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(m_fd, 8) == 0;
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd entry{m_fd, POLLIN, 0};
                if (::poll(&entry, 1, 50) <= 0)
                    continue;
                const int connection = ::accept(m_fd, nullptr, nullptr);
                if (connection < 0)
                    continue;
                char buffer[64];
                if (::read(connection, buffer, sizeof buffer) > 0)
                    ++m_requests;
                (void)::write(connection, "ok\n", 3);
                ::close(connection);
            }
        });
    }
    ~ImpostorSocket() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    bool bound() const { return m_bound; }
    int requests() const { return m_requests; }

private:
    int m_fd = -1;
    bool m_bound = false;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_requests = 0;
    std::thread m_thread;
};

// A second start with the sandbox's usual settings leaves at once, and `first` reopens.
void expectHandOver(const Sandbox& sandbox, QProcess& first) {
    QProcess second;
    sandbox.start(second);
    QVERIFY(finished(second));
    QCOMPARE(second.exitCode(), 0);
    QByteArray line;
    QVERIFY(waitForLine(first, "reopened", &line));
}

QString socketIn(const QString& runtime) {
    return QDir(runtime).filePath(SingleInstance::name() + QStringLiteral(".socket"));
}

// A start without XDG_RUNTIME_DIR uses the login session's runtime folder where there is one,
// and meets this user's everyday instance there: such cases only run where there is none.
bool skippedForTheSessionFolder(const QStringList& runtimes) {
    return runtimes.contains(QStringLiteral("-")) &&
           QFileInfo::exists(QStringLiteral("/run/user/%1").arg(::getuid()));
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartHandsOverToTheRunningProcess_data() {
        QTest::addColumn<QString>("runtime"); // inside the sandbox; "-": unset
        QTest::addColumn<QString>("folder");  // inside the sandbox
        QTest::addColumn<QString>("secondRuntime");
        QTest::addColumn<QString>("secondFolder");
        QTest::addColumn<bool>("namesTheRunningFolder");
        QTest::newRow("runtime folder from the environment") << "run"
                                                             << "kelmo"
                                                             << "run"
                                                             << "kelmo" << false;
        // As after su, ssh, cron or sudo -u.
        QTest::newRow("no XDG_RUNTIME_DIR") << "-"
                                            << "kelmo"
                                            << "-"
                                            << "kelmo" << false;
        QTest::newRow("the same folder through a link") << "run"
                                                        << "kelmo"
                                                        << "run"
                                                        << "link" << false;
        QTest::newRow("a data folder not made yet") << "run"
                                                    << "kelmo/new"
                                                    << "run"
                                                    << "kelmo/new" << false;
        // The user's instances would share one record of reminders.
        QTest::newRow("another data folder") << "run"
                                             << "kelmo"
                                             << "run"
                                             << "other" << true;
        QTest::newRow("another data folder not made yet") << "run"
                                                          << "kelmo"
                                                          << "run"
                                                          << "other/new" << true;
        QTest::newRow("another data folder and runtime folder, the first without one")
            << "-"
            << "kelmo"
            << "run"
            << "other" << true;
    }
    void secondStartHandsOverToTheRunningProcess() {
        QFETCH(QString, runtime);
        QFETCH(QString, folder);
        QFETCH(QString, secondRuntime);
        QFETCH(QString, secondFolder);
        QFETCH(bool, namesTheRunningFolder);
        if (skippedForTheSessionFolder({runtime, secondRuntime}))
            QSKIP("this user has a login session's runtime folder");
        Sandbox sandbox;
        QVERIFY(QFile::link(sandbox.path("kelmo"), sandbox.path("link")));
        const auto inSandbox = [&sandbox](const QString& name) {
            return name == QLatin1String("-") ? name : QDir(sandbox.root.path()).filePath(name);
        };
        QProcess first;
        sandbox.start(first, inSandbox(runtime), inSandbox(folder));
        QVERIFY2(launched(first), first.readAllStandardError().constData());

        QProcess second;
        sandbox.start(second, inSandbox(secondRuntime), inSandbox(secondFolder));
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
            QVERIFY2(said.contains(inSandbox(folder)), qPrintable(said));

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

    void aStartThatCannotReachTheOwnerIsRefused_data() {
        QTest::addColumn<QString>("secondRuntime"); // "-": unset
        QTest::newRow("another runtime folder") << "run2";
        QTest::newRow("no XDG_RUNTIME_DIR") << "-";
    }
    // Another login session of the same user, or a start without the session's variables:
    // the running instance is out of reach, and the folder is its.
    void aStartThatCannotReachTheOwnerIsRefused() {
        QFETCH(QString, secondRuntime);
        if (skippedForTheSessionFolder({secondRuntime}))
            QSKIP("this user has a login session's runtime folder");
        Sandbox sandbox;
        QVERIFY(writeFile(sandbox.path("kelmo") + QStringLiteral("/data.json"),
                          R"({"items":[],"schema":1})"));
        QProcess first;
        sandbox.start(first);
        QVERIFY2(launched(first), first.readAllStandardError().constData());

        QProcess second;
        sandbox.start(second,
                      secondRuntime == QLatin1String("-") ? secondRuntime : sandbox.path("run2"),
                      sandbox.path("kelmo"));
        QVERIFY(finished(second));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(!second.readAllStandardOutput().contains("launched"));
        const QString said = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("栖页已在这个数据文件夹上打开")), qPrintable(said));
        QVERIFY2(said.contains(sandbox.path("kelmo")), qPrintable(said));
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(entries(sandbox.path("kelmo")), QStringList{"data.json"});
        stop(first);
    }

    void runtimeFoldersThatAreNotTheUsersAreNotUsed_data() {
        QTest::addColumn<QString>("shape");
        QTest::newRow("another user's folder with a socket that answers") << "stranger";
        QTest::newRow("a folder others may write") << "shared";
        QTest::newRow("a file") << "file";
        QTest::newRow("nothing there") << "missing";
    }
    // What another user can plant never stops a start nor swallows its request.
    void runtimeFoldersThatAreNotTheUsersAreNotUsed() {
        QFETCH(QString, shape);
        Sandbox sandbox;
        const QString runtime = sandbox.path("run");
        std::unique_ptr<ImpostorSocket> impostor;
        int heldLock = -1;
        if (shape == QLatin1String("stranger")) {
            if (::getuid() != 0)
                QSKIP("making files of another user needs root");
            impostor = std::make_unique<ImpostorSocket>(socketIn(runtime));
            QVERIFY(impostor->bound());
            const QString lock =
                QDir(runtime).filePath(SingleInstance::name() + QStringLiteral(".lock"));
            heldLock = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT, 0644);
            QVERIFY(heldLock >= 0 && ::flock(heldLock, LOCK_EX) == 0);
            for (const QString& path : {runtime, socketIn(runtime), lock})
                QCOMPARE(::chown(QFile::encodeName(path).constData(), strangerUid, strangerUid), 0);
            QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
        } else if (shape == QLatin1String("shared")) {
            QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0777), 0);
        } else if (shape == QLatin1String("file")) {
            QVERIFY(QDir(runtime).removeRecursively() && writeFile(runtime, "x"));
        } else {
            QVERIFY(QDir(runtime).removeRecursively());
        }
        const QStringList before = entries(runtime);

        QProcess first;
        sandbox.start(first);
        QVERIFY2(launched(first), first.readAllStandardError().constData());
        expectHandOver(sandbox, first);
        if (QTest::currentTestFailed())
            return stop(first);
        if (impostor)
            QCOMPARE(impostor->requests(), 0);
        QCOMPARE(entries(runtime), before);
        stop(first);
        if (heldLock >= 0)
            ::close(heldLock);
    }

    // A lock file and a socket left by an instance that was killed: the next start is the
    // instance, and a start after it reaches it.
    void leftoversOfAKilledInstanceDoNotBlock() {
        Sandbox sandbox;
        const QString name = SingleInstance::name();
        QVERIFY(writeFile(QDir(sandbox.path("run")).filePath(name + QStringLiteral(".lock")), ""));
        {
            // A socket nobody listens on any more.
            ImpostorSocket dead(socketIn(sandbox.path("run")));
            QVERIFY(dead.bound());
        }
        QProcess first;
        sandbox.start(first);
        QVERIFY2(launched(first), first.readAllStandardError().constData());
        expectHandOver(sandbox, first);
        stop(first);
    }

    void aStartInTheBackgroundShowsNothingUntilReopened_data() {
        QTest::addColumn<QString>("runtime"); // inside the sandbox; "-": unset
        QTest::addColumn<QString>("secondRuntime");
        QTest::addColumn<QString>("secondFolder");
        QTest::newRow("the same start") << "run"
                                        << "run"
                                        << "kelmo";
        QTest::newRow("another data folder") << "run"
                                             << "run"
                                             << "other";
        // The first lives in the cache folder, where the second finds it without asking.
        QTest::newRow("another data folder and runtime folder") << "-"
                                                                << "run"
                                                                << "other";
    }
    void aStartInTheBackgroundShowsNothingUntilReopened() {
        QFETCH(QString, runtime);
        QFETCH(QString, secondRuntime);
        QFETCH(QString, secondFolder);
        if (skippedForTheSessionFolder({runtime, secondRuntime}))
            QSKIP("this user has a login session's runtime folder");
        Sandbox sandbox;
        const auto inSandbox = [&sandbox](const QString& name) {
            return name == QLatin1String("-") ? name : QDir(sandbox.root.path()).filePath(name);
        };
        const QStringList background{QStringLiteral("--background")};
        QProcess first;
        sandbox.start(first, inSandbox(runtime), sandbox.path("kelmo"), background);
        QByteArray line;
        QVERIFY2(waitForLine(first, "launched", &line), first.readAllStandardError().constData());
        QCOMPARE(line, QByteArray("launched main-windows=0 visible=0"));

        // Another start from the autostart entry: it leaves, and the running one hears nothing.
        QProcess second;
        sandbox.start(second, inSandbox(secondRuntime), inSandbox(secondFolder), background);
        if (second.state() != QProcess::NotRunning)
            QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QVERIFY(second.readAllStandardError().isEmpty());
        QVERIFY(!waitForLine(first, "reopened", &line, 1000));
        QCOMPARE(entries(sandbox.path("other")), QStringList());

        // Starting it as usual brings the window.
        QProcess third;
        sandbox.start(third, inSandbox(runtime), sandbox.path("kelmo"));
        QVERIFY(waitForLine(first, "reopened", &line));
        QCOMPARE(line, QByteArray("reopened main-windows=1 visible=1"));
        if (third.state() != QProcess::NotRunning)
            QVERIFY(third.waitForFinished(10000));
        QCOMPARE(third.exitCode(), 0);
        stop(first);
    }

    void aRealSecondStartReachesAnInstanceInProcess() {
        Sandbox sandbox;
        SingleInstance primary(sandbox.path("kelmo"), {sandbox.path("run")});
        QCOMPARE(primary.claim(), SingleInstance::Role::primary);
        QVERIFY(primary.listen());
        QSignalSpy reopened(&primary, &SingleInstance::reopenRequested);

        QProcess second;
        sandbox.start(second);
        QTRY_COMPARE_WITH_TIMEOUT(reopened.size(), 1, 10000);
        QVERIFY(finished(second));
        QCOMPARE(second.exitCode(), 0);
    }

    void onlyTheReopenLineIsAnswered_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("answered");
        QTest::newRow("reopen") << QByteArray("reopen\n") << true;
        QTest::newRow("another line") << QByteArray("quit\n") << false;
        QTest::newRow("reopen without its line end") << QByteArray("reopen") << false;
        QTest::newRow("a long line") << QByteArray(200, 'x') + '\n' << false;
    }
    void onlyTheReopenLineIsAnswered() {
        QFETCH(QByteArray, request);
        QFETCH(bool, answered);
        Sandbox sandbox;
        SingleInstance primary(sandbox.root.filePath(QStringLiteral("日程 %41\n二")),
                               {sandbox.path("run")});
        QCOMPARE(primary.claim(), SingleInstance::Role::primary);
        QVERIFY(primary.listen());
        // Only the user may reach the socket.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(primary.socketPath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        QSignalSpy reopened(&primary, &SingleInstance::reopenRequested);

        // The client blocks, so it runs beside the event loop that serves it.
        QByteArray detail;
        std::future<RequestOutcome> reply = std::async(std::launch::async, [&] {
            return sendLocalRequest(primary.socketPath(), request, "ok", 1500, &detail);
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 10000);
        QCOMPARE(reply.get(), answered ? RequestOutcome::answered : RequestOutcome::noAnswer);
        QCOMPARE(reopened.size(), answered ? 1 : 0);
        // The answer names the folder in one line, whatever its name holds.
        if (answered)
            QCOMPARE(QFile::decodeName(QByteArray::fromPercentEncoding(detail)),
                     primary.dataFolder());
    }

    // A socket that is not the user's own gets no request, whatever it would answer.
    void anotherUsersSocketIsNotSpokenTo() {
        if (::getuid() != 0)
            QSKIP("making files of another user needs root");
        Sandbox sandbox;
        const QString path = sandbox.path("run") + QStringLiteral("/planted.socket");
        ImpostorSocket impostor(path);
        QVERIFY(impostor.bound());
        QCOMPARE(sendLocalRequest(path, "reopen\n", "ok", 1500), RequestOutcome::answered);
        QCOMPARE(::chown(QFile::encodeName(path).constData(), strangerUid, strangerUid), 0);
        QCOMPARE(sendLocalRequest(path, "reopen\n", "ok", 1500), RequestOutcome::stranger);
        QCOMPARE(impostor.requests(), 1);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
