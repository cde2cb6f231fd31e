/*
 * Tests how app state meets the outside world: reading process variables, the XDG default folders,
 * the QSettings-backed preferences store, the system clock, and AppServices::real feeding
 * AppState. All files go under one temporary home, with XDG_CONFIG_HOME pointed into it before any
 * store is made. Later tests set XDG_DATA_HOME, XDG_STATE_HOME and KELMO_DATA_DIR in the real
 * process environment. QtTest runs the slots in declaration order, and
 * settingsPreferencesStoreKeepsTextsAcrossInstances relies on it by running before
 * realServicesReachTheRealWorld writes the same key.
 */
#include "state/AppServices.h"
#include "state/AppState.h"
#include "storage/LocalRepository.h"
#include "support/TestServices.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

using namespace kelmo;
using namespace kelmo::test;

class StateSeamsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function, so every settings store below writes into the
    // temporary folder and never into the user's own configuration.
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // QSettings reads the configuration folder once, before its first use.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }

    // The environment object is made before the variable changes, so the checks expect it to read
    // the variable on each call, telling an unset variable (nullopt) from a set but empty one
    // (empty QString).
    void processEnvironmentTellsPresence() {
        const auto environment = processEnvironment();
        qunsetenv("KELMO_SEAM_TEST");
        QCOMPARE(environment->value(QStringLiteral("KELMO_SEAM_TEST")), std::nullopt);
        qputenv("KELMO_SEAM_TEST", "");
        QCOMPARE(environment->value(QStringLiteral("KELMO_SEAM_TEST")), QString());
        qputenv("KELMO_SEAM_TEST", "/tmp/栖页");
        QCOMPARE(environment->value(QStringLiteral("KELMO_SEAM_TEST")),
                 QStringLiteral("/tmp/栖页"));
        // Unset again so no later test sees it.
        qunsetenv("KELMO_SEAM_TEST");
    }

    // A base ending in '/' means the folder is derived below that home, with the usual subpath
    // appended. Otherwise the XDG value is used as it stands. Row "unset" expects "/home/u/" +
    // ".local/share" + "/" + KELMO_APP_ID after cleanPath, and row "set" expects "/xdg/" +
    // KELMO_APP_ID.
    void xdgDirectories_data() {
        QTest::addColumn<QString>("home");          // "-" leaves HOME unset
        QTest::addColumn<QString>("variableValue"); // "-" leaves the XDG variables unset
        QTest::addColumn<QString>("base");          // "~" stands for the user's home folder
        // The user database home replaces a missing, empty or relative HOME. It is kept in a
        // member because this data function runs before the test function that needs it, and a
        // failed QVERIFY here fails the test.
        const passwd* user = ::getpwuid(::getuid());
        QVERIFY(user && user->pw_dir);
        m_userDatabaseHome = QFile::decodeName(user->pw_dir);
        QTest::newRow("unset") << QStringLiteral("/home/u") << QStringLiteral("-")
                               << QStringLiteral("/home/u/");
        QTest::newRow("set") << QStringLiteral("/home/u") << QStringLiteral("/xdg")
                             << QStringLiteral("/xdg");
        // A null QString is still inserted, so the variable is present but empty and HOME wins.
        QTest::newRow("empty is ignored")
            << QStringLiteral("/home/u") << QString() << QStringLiteral("/home/u/");
        QTest::newRow("relative is ignored")
            << QStringLiteral("/home/u") << QStringLiteral("rel/dir") << QStringLiteral("/home/u/");
        // Service managers, `env -i` and some `su` forms start without HOME.
        QTest::newRow("HOME unset: the user database")
            << QStringLiteral("-") << QStringLiteral("-") << QStringLiteral("~/");
        QTest::newRow("HOME empty: the user database")
            << QString() << QStringLiteral("-") << QStringLiteral("~/");
        QTest::newRow("HOME relative: the user database")
            << QStringLiteral("home/u") << QStringLiteral("-") << QStringLiteral("~/");
        // An absolute XDG value is used even with no HOME at all.
        QTest::newRow("HOME unset, XDG set")
            << QStringLiteral("-") << QStringLiteral("/xdg") << QStringLiteral("/xdg");
    }
    void xdgDirectories() {
        QFETCH(QString, home);
        QFETCH(QString, variableValue);
        QFETCH(QString, base);
        MapEnvironment environment;
        if (home != QLatin1String("-"))
            environment.variables.insert(QStringLiteral("HOME"), home);
        for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            if (variableValue != QLatin1String("-"))
                environment.variables.insert(QString::fromLatin1(variable), variableValue);
        }
        // Turns "~" into the user database home before the expected paths are built.
        base.replace(QStringLiteral("~"), m_userDatabaseHome);
        const bool belowHome = base.endsWith(QLatin1Char('/'));
        const auto expected = [&](const char* belowHomePath) {
            return QDir::cleanPath(base +
                                   (belowHome ? QString::fromLatin1(belowHomePath) : QString()) +
                                   QStringLiteral("/" KELMO_APP_ID));
        };
        // One rule for all three defaults, each with its own subpath below home.
        QCOMPARE(defaultDataDirectory(environment), expected(".local/share"));
        QCOMPARE(defaultStateDirectory(environment), expected(".local/state"));
        QCOMPARE(defaultConfigDirectory(environment), expected(".config"));
    }

    void settingsStoreKeepsTextsAcrossInstances() {
        {
            // The first store lives only in this scope, so the checks below see what outlasts it:
            // a file on disk and a value a fresh store reads back.
            const auto store = settingsPreferencesStore();
            QCOMPARE(store->string(QStringLiteral("appearance")), std::nullopt);
            store->setString(QStringLiteral("appearance"), QStringLiteral("dark"));
            QCOMPARE(store->string(QStringLiteral("appearance")), QStringLiteral("dark"));
        }
        // XDG_CONFIG_HOME points at "config" under the temporary home, so the file sits in the app
        // id folder there.
        const QString file =
            m_home.filePath(QStringLiteral("config/") + QStringLiteral(KELMO_APP_ID) +
                            QStringLiteral("/kelmo.conf"));
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(settingsPreferencesStore()->string(QStringLiteral("appearance")),
                 QStringLiteral("dark"));
    }

    void systemClockTellsThePresent() {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QDateTime now = systemClock()->now();
        // The clock's reading must fall between two UTC readings taken around it.
        QVERIFY(now >= before);
        QVERIFY(now <= QDateTime::currentDateTimeUtc());
        QCOMPARE(systemClock()->calendar(), Calendar::current());
    }

    void realServicesAreComplete() {
        // Both are set before AppServices::real runs, so its default folders land in the temporary
        // home.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("state"))));
        const AppServices services = AppServices::real();
        QVERIFY(services.clock && services.environment && services.preferences &&
                services.notificationCenter);
        QCOMPARE(services.defaultDataDirectory,
                 m_home.filePath(QStringLiteral("data/") + QStringLiteral(KELMO_APP_ID)));
        // The form without arguments is expected to follow the process environment just set.
        QCOMPARE(defaultStateDirectory(),
                 m_home.filePath(QStringLiteral("state/") + QStringLiteral(KELMO_APP_ID)));
    }

    void realServicesReachTheRealWorld() {
        const QString data = m_home.filePath(QStringLiteral("kelmo-data"));
        DayItem item;
        item.title = QStringLiteral("真实的环境");
        // Saves a one-item document where KELMO_DATA_DIR will point, so AppState must load it from
        // there.
        QVERIFY(LocalRepository(data).save(DayDocument{1, {item}}));
        qputenv("KELMO_DATA_DIR", QFile::encodeName(data));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("state"))));
        settingsPreferencesStore()->setString(QStringLiteral("appearance"),
                                              QStringLiteral("light"));

        AppState state(AppServices::real());
        // Unset right after construction while the directory is still expected to be the same, so
        // AppState must take the folder when it is built.
        qunsetenv("KELMO_DATA_DIR");
        QCOMPARE(state.directory(), data);
        QCOMPARE(state.items().size(), 1);
        QCOMPARE(state.items().first().title, QStringLiteral("真实的环境"));
        QCOMPARE(state.appearance(), AppearanceChoice::light);
        // With no stored selection the state is expected to open on today in the current calendar.
        QCOMPARE(state.selectedDay(), Day::today(Calendar::current()));
    }

private:
    // The temporary home holding the config, data, state and kelmo-data folders. It is removed
    // when the test object goes away.
    QTemporaryDir m_home;
    // Filled by xdgDirectories_data and read by xdgDirectories.
    QString m_userDatabaseHome;
};

QTEST_GUILESS_MAIN(StateSeamsTest)
#include "tst_state_seams.moc"
