#include "app/LocalRequestChannel.h"
#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelmo;

namespace {

// A private home, runtime and data folder for real processes of the built binary.
struct Sandbox {
    Sandbox() {
        for (const char* folder : {"home", "run", "config", "data", "state", "kelmo"})
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
        QDir(root.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path(const char* folder) const {
        return QDir(root.path()).filePath(QString::fromLatin1(folder));
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        env.insert(QStringLiteral("KELMO_DATA_DIR"), path("kelmo"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KELMO_TRACE_WINDOWS"), QStringLiteral("1"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }
    void start(QProcess& process) const {
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(KELMO_BINARY), {});
    }
    QString name() const {
        return QStringLiteral(KELMO_APP_ID) + QLatin1Char('-') + QString::number(getuid());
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

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartHandsOverToTheRunningProcess() {
        Sandbox sandbox;
        QProcess first;
        sandbox.start(first);
        QByteArray line;
        QVERIFY2(waitForLine(first, "launched", &line), first.readAllStandardError().constData());
        QCOMPARE(line, QByteArray("launched main-windows=1 visible=1"));

        QProcess second;
        sandbox.start(second);
        if (second.state() != QProcess::NotRunning)
            QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // It left without opening a window of its own.
        QVERIFY(!second.readAllStandardOutput().contains("launched"));

        // The running one took the request and still has its one visible window.
        QVERIFY(waitForLine(first, "reopened", &line));
        QCOMPARE(line, QByteArray("reopened main-windows=1 visible=1"));
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    void aRealSecondStartReachesAnInstanceInProcess() {
        Sandbox sandbox;
        SingleInstance primary(sandbox.path("run"), sandbox.name());
        QCOMPARE(primary.claim(), SingleInstance::Role::primary);
        QVERIFY(primary.listen());
        QSignalSpy reopened(&primary, &SingleInstance::reopenRequested);

        QProcess second;
        sandbox.start(second);
        QTRY_COMPARE_WITH_TIMEOUT(reopened.size(), 1, 10000);
        if (second.state() != QProcess::NotRunning)
            QVERIFY(second.waitForFinished(10000));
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
        SingleInstance primary(sandbox.path("run"), sandbox.name());
        QCOMPARE(primary.claim(), SingleInstance::Role::primary);
        QVERIFY(primary.listen());
        // Only the user may reach the socket.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(primary.socketPath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        QSignalSpy reopened(&primary, &SingleInstance::reopenRequested);

        // The client blocks, so it runs beside the event loop that serves it.
        std::future<bool> reply = std::async(std::launch::async, [&] {
            return sendLocalRequest(primary.socketPath(), request, "ok\n", 1500);
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 10000);
        QCOMPARE(reply.get(), answered);
        QCOMPARE(reopened.size(), answered ? 1 : 0);
    }

    void aStaleSocketFromACrashDoesNotBlockTheNextStart() {
        Sandbox sandbox;
        SingleInstance instance(sandbox.path("run"), sandbox.name());
        // A socket file nobody listens on, as a killed instance leaves it.
        QFile stale(instance.socketPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QCOMPARE(instance.claim(), SingleInstance::Role::primary);
        QVERIFY(instance.listen());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
