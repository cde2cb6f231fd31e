#include "state/AppServices.h"
#include "state/AppState.h"
#include "storage/LocalRepository.h"
#include "support/TestServices.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

class StateSeamsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // QSettings reads the configuration folder once, before its first use.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }

    void processEnvironmentTellsPresence() {
        const auto environment = processEnvironment();
        qunsetenv("KELMO_SEAM_TEST");
        QCOMPARE(environment->value(QStringLiteral("KELMO_SEAM_TEST")), std::nullopt);
        qputenv("KELMO_SEAM_TEST", "");
        QCOMPARE(environment->value(QStringLiteral("KELMO_SEAM_TEST")), QString());
        qputenv("KELMO_SEAM_TEST", "/tmp/栖页");
        QCOMPARE(environment->value(QStringLiteral("KELMO_SEAM_TEST")),
                 QStringLiteral("/tmp/栖页"));
        qunsetenv("KELMO_SEAM_TEST");
    }

    void xdgDirectories_data() {
        QTest::addColumn<QString>("variableValue"); // "-" leaves it unset
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("state");
        const QString id = QStringLiteral(KELMO_APP_ID);
        QTest::newRow("unset") << QStringLiteral("-")
                               << QStringLiteral("/home/u/.local/share/") + id
                               << QStringLiteral("/home/u/.local/state/") + id;
        QTest::newRow("set") << QStringLiteral("/xdg") << QStringLiteral("/xdg/") + id
                             << QStringLiteral("/xdg/") + id;
        QTest::newRow("empty is ignored")
            << QString() << QStringLiteral("/home/u/.local/share/") + id
            << QStringLiteral("/home/u/.local/state/") + id;
        QTest::newRow("relative is ignored")
            << QStringLiteral("rel/dir") << QStringLiteral("/home/u/.local/share/") + id
            << QStringLiteral("/home/u/.local/state/") + id;
    }
    void xdgDirectories() {
        QFETCH(QString, variableValue);
        QFETCH(QString, data);
        QFETCH(QString, state);
        MapEnvironment environment;
        environment.variables.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
        if (variableValue != QLatin1String("-")) {
            environment.variables.insert(QStringLiteral("XDG_DATA_HOME"), variableValue);
            environment.variables.insert(QStringLiteral("XDG_STATE_HOME"), variableValue);
        }
        QCOMPARE(defaultDataDirectory(environment), data);
        QCOMPARE(defaultStateDirectory(environment), state);
    }

    void settingsStoreKeepsTextsAcrossInstances() {
        {
            const auto store = settingsPreferencesStore();
            QCOMPARE(store->string(QStringLiteral("appearance")), std::nullopt);
            store->setString(QStringLiteral("appearance"), QStringLiteral("dark"));
            QCOMPARE(store->string(QStringLiteral("appearance")), QStringLiteral("dark"));
        }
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
        QVERIFY(now >= before);
        QVERIFY(now <= QDateTime::currentDateTimeUtc());
    }

    void realServicesAreComplete() {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("state"))));
        const AppServices services = AppServices::real();
        QVERIFY(services.clock && services.calendar && services.environment &&
                services.preferences && services.notificationCenter);
        QCOMPARE(services.defaultDataDirectory,
                 m_home.filePath(QStringLiteral("data/") + QStringLiteral(KELMO_APP_ID)));
        QCOMPARE(defaultStateDirectory(),
                 m_home.filePath(QStringLiteral("state/") + QStringLiteral(KELMO_APP_ID)));
    }

    void defaultConstructionUsesTheRealSeams() {
        const QString data = m_home.filePath(QStringLiteral("kelmo-data"));
        DayItem item;
        item.title = QStringLiteral("真实的环境");
        QVERIFY(LocalRepository(data).save(DayDocument{1, {item}}));
        qputenv("KELMO_DATA_DIR", QFile::encodeName(data));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("state"))));
        settingsPreferencesStore()->setString(QStringLiteral("appearance"),
                                              QStringLiteral("light"));

        AppState state;
        qunsetenv("KELMO_DATA_DIR");
        QCOMPARE(state.directory(), data);
        QCOMPARE(state.items().size(), 1);
        QCOMPARE(state.items().first().title, QStringLiteral("真实的环境"));
        QCOMPARE(state.appearance(), QStringLiteral("light"));
        QCOMPARE(state.selectedDay(), Day::today());
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(StateSeamsTest)
#include "tst_state_seams.moc"
