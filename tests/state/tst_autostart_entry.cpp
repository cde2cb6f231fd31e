/*
 * Checks that an autostart entry installs a desktop file which really starts the program with
 * --background. The file must pass desktop-file-validate and, launched through GLib's
 * Gio.DesktopAppInfo from python3, must run the exact program path. Each test builds a small shell
 * program that records how it was started, points an AutostartEntry at a temporary folder, and
 * inspects the written file, its modes or the recorded command line. Other tests cover refused
 * paths, owner-only folders, remove and isOn, refresh after the program moves, and forUser's
 * choice of folder. The last two drive AppState, which turns the entry on once notifications are
 * granted and reports a failure through error().
 */
#include "state/AppState.h"
#include "state/AutostartEntry.h"
#include "support/FileInspection.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace kelmo;
using namespace kelmo::test;
using testing::modeOf;

namespace {

// A program at `path` that writes the path it was started as and its arguments, one a line,
// to the file named by $KELMO_TEST_OUT. The file appears whole (written beside it, then
// renamed), so that its presence tells that the program is done.
bool makeRecordingProgram(const QString& path) {
    // The folder name comes from the data rows and can hold spaces, quotes or other odd
    // characters. A failed mkpath returns false, so the caller's QVERIFY fails here rather than at
    // a later, less clear step.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // printf '%s\n' writes $0 and then each argument verbatim, one a line, so any quoting in the
    // path shows exactly as the launcher passed it. Because of the &&, no final file appears if
    // printf fails.
    file.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$KELMO_TEST_OUT.part\" &&\n"
               "mv \"$KELMO_TEST_OUT.part\" \"$KELMO_TEST_OUT\"\n");
    file.close();
    // Owner read, write and execute: the file must be executable for the launcher to run it.
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
}

// What desktop-file-validate says about the entry; empty when it has nothing to say.
QString validation(const QString& entry) {
    QProcess validate;
    // Merged channels, so warnings printed on stderr also end up in the text that is compared with
    // an empty string.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    // Waits at most 30 seconds. A tool that is missing or hangs gives a non-empty explanation, so
    // the caller's QCOMPARE fails and prints it.
    if (!validate.waitForFinished(30'000))
        return QStringLiteral("desktop-file-validate did not run");
    const QString said = QString::fromUtf8(validate.readAll()).trimmed();
    // A non-zero exit with no output still counts as a complaint, so only a silent success gives
    // the empty string.
    if (validate.exitCode() != 0 && said.isEmpty())
        return QStringLiteral("desktop-file-validate failed");
    return said;
}

// Starts the entry the way a GLib-based session starts autostart entries; gives what the
// started program recorded (its path, then its arguments), or an explanation.
QStringList launched(const QString& entry, const QString& record) {
    QProcess launcher;
    // Starts from the full system environment so python3 and GLib find what they need, and adds
    // only the record path that the recording program reads.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELMO_TEST_OUT"), record);
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    // The inline script loads the entry with Gio.DesktopAppInfo.new_from_filename and launches it
    // with no files. It exits 3 when the entry did not load and 4 when the launch failed, so the
    // code in the failure text tells which.
    launcher.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sys\n"
                                   "from gi.repository import Gio\n"
                                   "info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
                                   "sys.exit(3 if info is None else 0 if info.launch([], None) "
                                   "else 4)\n"),
                    entry});
    // On a timeout or a non-zero exit this returns a one-element list, which can never equal the
    // two-element list the test expects.
    if (!launcher.waitForFinished(30'000) || launcher.exitCode() != 0)
        return {QStringLiteral("the launcher failed: ") + QString::number(launcher.exitCode()) +
                QLatin1Char(' ') + QString::fromUtf8(launcher.readAll())};
    QFile file(record);
    (void)QTest::qWaitFor([&] { return file.exists(); }, 10'000);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("the program did not start")};
    // SkipEmptyParts drops the empty piece after the final newline. For example,
    // "/t/bin/kelmo\n--background\n" gives exactly two elements: the path, then the argument.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray read(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as an empty array; refreshFollowsTheProgram relies on
    // this for its no-entry row.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    // Makes parent folders so a test can place a file where no folder exists yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // In a void helper, QVERIFY leaves only the helper, but the failure is still recorded against
    // the running test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class AutostartEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each folder name holds characters that an Exec line must quote or escape: spaces, non-ASCII
    // text, shell metacharacters, a backslash, an apostrophe with a hash, and the separators of
    // the key-value syntax.
    void startsTheProgramWhereverItLives_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "bin";
        QTest::newRow("a space") << "my programs";
        QTest::newRow("Chinese") << "程序";
        QTest::newRow("quote, dollar, backquote") << "a\"b$HOME`c";
        QTest::newRow("backslash") << "back\\slash";
        QTest::newRow("apostrophe and hash") << "it's #1";
        QTest::newRow("semicolon and equals") << "a;b=c";
    }
    void startsTheProgramWhereverItLives() {
        QFETCH(QString, folder);
        QTemporaryDir home;
        const QString program = QDir(home.path()).filePath(folder + QStringLiteral("/kelmo"));
        QVERIFY(makeRecordingProgram(program));
        const QString path = QDir(home.path()).filePath(QStringLiteral("autostart/e.desktop"));
        // The entry gets an explicit path and program, so nothing touches the real user
        // configuration.
        const AutostartEntry entry(path, program);

        const auto installed = entry.install();
        // The result converts to true on success and carries error() text otherwise; the text is
        // formatted only when the check fails.
        QVERIFY2(installed, installed ? "" : qPrintable(installed.error()));
        QVERIFY(entry.isOn());
        // An empty string means desktop-file-validate ran and had nothing to say.
        QCOMPARE(validation(path), QString());
        // The recorded path must equal the program path character for character, which shows the
        // quoting survives GLib's Exec parsing; --background must be the only argument.
        QCOMPARE(launched(path, QDir(home.path()).filePath(QStringLiteral("record"))),
                 (QStringList{program, QStringLiteral("--background")}));
    }

    // Checks the written text itself: the group header and Type come first, then Name, Icon,
    // TryExec and Exec lines.
    void theEntryIsAStandardOneOfTheApplication() {
        QTemporaryDir home;
        const QString program = QDir(home.path()).filePath(QStringLiteral("bin/kelmo"));
        QVERIFY(makeRecordingProgram(program));
        const AutostartEntry entry(QDir(home.path()).filePath(QStringLiteral("a/b.desktop")),
                                   program);
        QVERIFY(entry.install());
        const QString text = QString::fromUtf8(read(entry.path()));
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
        QVERIFY(text.contains(QStringLiteral("\nName=栖页\n")));
        QVERIFY(text.contains(QStringLiteral("\nIcon=" KELMO_APP_ID "\n")));
        QVERIFY(text.contains(QStringLiteral("\nTryExec=") + program + QLatin1Char('\n')));
        // The program is wrapped in double quotes. For a plain path such as <home>/bin/kelmo the
        // line reads Exec="<home>/bin/kelmo" --background.
        QVERIFY(text.contains(QStringLiteral("\nExec=\"") + program + "\" --background\n"));
        // Private to the user, in a folder created for it.
        QCOMPARE(modeOf(entry.path()), mode_t(0600));
    }

    // Another account must not be able to plant a login entry beside ours: the folders made
    // for the entry are the user's alone whatever the umask; one that exists keeps its mode.
    void theFoldersItMakesAreTheUsersAlone_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existingConfigMode"); // 0: the configuration folder is made too
        QTest::newRow("umask 000") << 000 << 0;
        QTest::newRow("umask 022") << 022 << 0;
        QTest::newRow("umask 000, a shared configuration folder") << 000 << 0755;
    }
    void theFoldersItMakesAreTheUsersAlone() {
        QFETCH(int, mask);
        QFETCH(int, existingConfigMode);
        QTemporaryDir home;
        const QString program = QDir(home.path()).filePath(QStringLiteral("bin/kelmo"));
        QVERIFY(makeRecordingProgram(program));
        const QString config = QDir(home.path()).filePath(QStringLiteral("config"));
        if (existingConfigMode != 0) {
            QVERIFY(QDir().mkpath(config));
            QCOMPARE(::chmod(QFile::encodeName(config).constData(), mode_t(existingConfigMode)), 0);
        }
        const AutostartEntry entry(config + QStringLiteral("/autostart/e.desktop"), program);
        // umask is process-wide, so it is changed only around install and restored at once, before
        // any QVERIFY could leave the test with it altered.
        const mode_t saved = ::umask(mode_t(mask));
        const auto installed = entry.install();
        ::umask(saved);
        QVERIFY2(installed, installed ? "" : qPrintable(installed.error()));
        // A configuration folder made by install is 0700 whatever the umask. One that already
        // existed at 0755 keeps 0755, so install tightens only what it creates.
        QCOMPARE(modeOf(config), mode_t(existingConfigMode != 0 ? existingConfigMode : 0700));
        QCOMPARE(modeOf(config + QStringLiteral("/autostart")), mode_t(0700));
        QCOMPARE(modeOf(entry.path()), mode_t(0600));
    }

    void aPathThatAnEntryCannotHoldIsNotWritten_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("line feed") << "/opt/odd\nname/kelmo";
        QTest::newRow("carriage return") << "/opt/odd\rname/kelmo";
        QTest::newRow("tab") << "/opt/odd\tname/kelmo";
        QTest::newRow("percent, as in a field code") << "/opt/100%u/kelmo";
        QTest::newRow("nothing") << "";
    }
    void aPathThatAnEntryCannotHoldIsNotWritten() {
        QFETCH(QString, program);
        // contents() gives nullopt for a program path it cannot express. The same refusal is then
        // checked through install.
        QCOMPARE(AutostartEntry::contents(program), std::nullopt);
        QTemporaryDir home;
        const QString there =
            program.isEmpty() ? QString() : QDir(home.path()).filePath(program.mid(1));
        if (!there.isEmpty())
            QVERIFY(makeRecordingProgram(there));
        const AutostartEntry entry(QDir(home.path()).filePath(QStringLiteral("e.desktop")), there);
        QVERIFY(!entry.install());
        // A refused install leaves no file behind, not even a partial one.
        QVERIFY(!QFileInfo::exists(entry.path()));
    }

    void neverPointsAtAProgramThatIsNotThere() {
        QTemporaryDir home;
        const AutostartEntry missing(QDir(home.path()).filePath(QStringLiteral("e.desktop")),
                                     QDir(home.path()).filePath(QStringLiteral("gone/kelmo")));
        // A program that does not exist gives this exact error text, and no entry is written.
        QCOMPARE(missing.install().error(), QStringLiteral("找不到栖页的程序文件"));
        QVERIFY(!QFileInfo::exists(missing.path()));

        const QString plainFile = QDir(home.path()).filePath(QStringLiteral("not-a-program"));
        // A plain file without execute permission; install refuses it as well.
        write(plainFile, "text");
        // Uses the same entry path as before, so the existence check below covers this second
        // attempt too.
        const AutostartEntry notRunnable(missing.path(), plainFile);
        QVERIFY(!notRunnable.install());
        QVERIFY(!QFileInfo::exists(missing.path()));
    }

    void removeAndIsOn() {
        QTemporaryDir home;
        const QString program = QDir(home.path()).filePath(QStringLiteral("kelmo"));
        QVERIFY(makeRecordingProgram(program));
        const AutostartEntry entry(QDir(home.path()).filePath(QStringLiteral("e.desktop")),
                                   program);
        QVERIFY(!entry.isOn());
        // Removing when no file exists reports success.
        QVERIFY(entry.remove()); // nothing there is no failure
        QVERIFY(entry.install());
        QVERIFY(entry.isOn());
        QVERIFY(entry.remove());
        QVERIFY(!QFileInfo::exists(entry.path()));
        QVERIFY(!entry.isOn());

        // Turned off by the desktop's start-up panel.
        write(entry.path(), *AutostartEntry::contents(program) + "Hidden=true\n");
        // The file holds valid contents with Hidden=true appended, and isOn treats that as off
        // even though the file exists.
        QVERIFY(!entry.isOn());
    }

    void refreshFollowsTheProgram_data() {
        QTest::addColumn<QByteArray>("before"); // "" for no entry
        QTest::addColumn<bool>("rewritten");
        // An entry written for /old/place/kelmo while the program now lives under "new place";
        // refresh should rewrite it for the new path.
        QTest::newRow("an entry for a program that moved")
            << *AutostartEntry::contents(QStringLiteral("/old/place/kelmo")) << true;
        QTest::newRow("no entry: none is made") << QByteArray() << false;
        // An entry the desktop has hidden stays byte for byte as it was.
        QTest::newRow("turned off by the desktop: left alone")
            << QByteArray(*AutostartEntry::contents(QStringLiteral("/old/place/kelmo")) +
                          "Hidden=true\n")
            << false;
    }
    void refreshFollowsTheProgram() {
        QFETCH(QByteArray, before);
        QFETCH(bool, rewritten);
        QTemporaryDir home;
        const QString program = QDir(home.path()).filePath(QStringLiteral("new place/kelmo"));
        QVERIFY(makeRecordingProgram(program));
        const AutostartEntry entry(QDir(home.path()).filePath(QStringLiteral("e.desktop")),
                                   program);
        if (!before.isEmpty())
            write(entry.path(), before);

        entry.refresh();
        // With no entry, read() gives an empty array, which equals the empty before, so this check
        // also proves refresh made no file.
        QCOMPARE(read(entry.path()), rewritten ? *AutostartEntry::contents(program) : before);
    }

    void forUser_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("path");
        const QString name = QStringLiteral("/autostart/" KELMO_APP_ID ".desktop");
        // An absolute XDG_CONFIG_HOME is used as is: /x/conf plus /autostart/ plus the app id and
        // .desktop.
        QTest::newRow("XDG_CONFIG_HOME")
            << QStringList{"XDG_CONFIG_HOME=/x/conf", "HOME=/h"} << "/x/conf" + name;
        QTest::newRow("relative XDG_CONFIG_HOME is ignored")
            << QStringList{"XDG_CONFIG_HOME=conf", "HOME=/h"} << "/h/.config" + name;
        QTest::newRow("empty XDG_CONFIG_HOME is ignored")
            << QStringList{"XDG_CONFIG_HOME=", "HOME=/h"} << "/h/.config" + name;
        // HOME ends in a slash, yet the expected path has no doubled slash.
        QTest::newRow("HOME only") << QStringList{"HOME=/h/"} << "/h/.config" + name;
    }
    void forUser() {
        QFETCH(QStringList, environment);
        QFETCH(QString, path);
        MapEnvironment variables;
        for (const QString& pair : environment)
            variables.variables.insert(pair.section('=', 0, 0), pair.section('=', 1));
        const auto entry = AutostartEntry::forUser(variables, QStringLiteral("/usr/bin/kelmo"));
        QCOMPARE(entry->path(), path);
        QCOMPARE(entry->executable(), QStringLiteral("/usr/bin/kelmo"));
    }

    // The state: granting notifications turns the start at login on; the user's switch turns it
    // off and on; a failure is said.
    void theStateOffersItOnceNotificationsAreOn() {
        // With grants set on the fixture's center, requestNotifications below ends with
        // notifications on, as the QTRY_VERIFY expects.
        StateFixture fixture;
        const QString program = QDir(fixture.temporary.path()).filePath(QStringLiteral("kelmo"));
        QVERIFY(makeRecordingProgram(program));
        AppServices services = fixture.services();
        services.autostart = std::make_shared<AutostartEntry>(
            QDir(fixture.temporary.path()).filePath(QStringLiteral("config/autostart/e.desktop")),
            program);
        const AutostartEntry& entry = *services.autostart;
        fixture.center->grants = true;
        AppState state(services);
        // Lets queued events run so that any start-up work of AppState is done before checking
        // that nothing was installed yet.
        QCoreApplication::processEvents();
        QVERIFY(!state.startsAtLogin());
        QVERIFY(!QFileInfo::exists(entry.path()));

        state.requestNotifications();
        // Notifications turn on asynchronously. By the time they are on, the entry is already
        // installed and startsAtLogin is true.
        QTRY_VERIFY(state.notificationsEnabled());
        QVERIFY(state.startsAtLogin());
        QVERIFY(entry.isOn());
        // Said, with where to turn it off.
        QCOMPARE(state.feedback(),
                 QStringLiteral(
                     "通知已开启；栖页将在登录后于后台运行，以便按时提醒（可在“设置”中关闭）"));

        // Switching off deletes the file and leaves error() empty.
        state.setStartsAtLogin(false);
        QVERIFY(!state.startsAtLogin());
        QVERIFY(!QFileInfo::exists(entry.path()));
        QCOMPARE(state.error(), std::nullopt);

        state.setStartsAtLogin(true);
        QVERIFY(state.startsAtLogin());
        QVERIFY(entry.isOn());

        // A later start with the program moved writes the entry for the new place.
        QVERIFY(QFile::rename(program, program + QStringLiteral("-moved")));
        services.autostart =
            std::make_shared<AutostartEntry>(entry.path(), program + QStringLiteral("-moved"));
        AppState again(services);
        QVERIFY(again.startsAtLogin());
        QCOMPARE(read(entry.path()), *AutostartEntry::contents(program + QStringLiteral("-moved")));
    }

    void aFailureIsSaid() {
        StateFixture fixture;
        const QString program = QDir(fixture.temporary.path()).filePath(QStringLiteral("kelmo"));
        QVERIFY(makeRecordingProgram(program));
        // A file where the autostart folder belongs.
        const QString blocker =
            QDir(fixture.temporary.path()).filePath(QStringLiteral("autostart"));
        // A regular file sits where the autostart folder would go, so making the folder, and with
        // it the install, fails.
        write(blocker, "not a folder");
        AppServices services = fixture.services();
        services.autostart = std::make_shared<AutostartEntry>(
            QDir(blocker).filePath(QStringLiteral("e.desktop")), program);
        AppState state(services);
        // A failed install leaves startsAtLogin false and puts text with a fixed prefix into
        // error().
        state.setStartsAtLogin(true);
        QVERIFY(!state.startsAtLogin());
        QVERIFY(state.error().has_value());
        QVERIFY2(state.error()->startsWith(QStringLiteral("未能设置登录后在后台运行：")),
                 qPrintable(*state.error()));
    }
};

QTEST_GUILESS_MAIN(AutostartEntryTest)
#include "tst_autostart_entry.moc"
