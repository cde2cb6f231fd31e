// The real application ends in order on SIGTERM, SIGINT and SIGHUP: its event loop quits, the
// changes still on their way to the disk are written, and the process exits normally instead
// of being cut off by the signal.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// Gives the child fresh home, runtime, config, data, state and kelmo folders under root. It uses
// the offscreen platform, so no display is needed, and drops the session bus address, so the child
// does not reach the caller's bus.
QProcessEnvironment privateEnvironment(const QTemporaryDir& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"home", "run", "config", "data", "state", "kelmo"})
        QDir(root.path()).mkpath(QString::fromLatin1(folder));
    // XDG_RUNTIME_DIR must be owner-only (0700) under the XDG base directory rules.
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("KELMO_DATA_DIR"), root.filePath(QStringLiteral("kelmo")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELMO_TRACE_WINDOWS"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

} // namespace

class TerminationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalEndsTheRunInOrder_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalEndsTheRunInOrder() {
        QFETCH(int, signal);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QProcess app;
        app.setProcessEnvironment(privateEnvironment(root));
        app.start(QStringLiteral(KELMO_BINARY), {});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));

        QElapsedTimer waited;
        waited.start();
        // Polls in 200 ms steps until a whole line is ready, the process ends, or 30 s pass. If
        // the process ended or time ran out, readLine gives an empty line and the check below
        // fails.
        while (!app.canReadLine() && app.state() == QProcess::Running && waited.elapsed() < 30000)
            app.waitForReadyRead(200);
        QVERIFY2(app.readLine().startsWith("launched"), "the window did not come up");

        // QProcess::terminate could send only SIGTERM, so each row's signal goes through kill(2).
        QCOMPARE(::kill(pid_t(app.processId()), signal), 0);
        QVERIFY(app.waitForFinished(30000));
        // A process ended by the signal itself would show CrashExit here.
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TerminationTest)
#include "tst_termination.moc"
