// The files and folders the application creates for its user are the user's alone, whatever
// umask it was started with; files and folders that were already there keep their modes.
#include "state/AppState.h"
#include "state/notifications/NotificationFile.h"
#include "support/FileInspection.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

using namespace kelmo;
using namespace kelmo::test;
using testing::modeOf;

namespace {

// Sets the process's umask for the life of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_saved(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

NotificationRecord oneRequest() {
    NotificationRecord record;
    record.authorization = AuthorizationStatus::authorized;
    record.pending << NotificationRequest{QStringLiteral("A"),
                                          QStringLiteral("日程提醒"),
                                          QStringLiteral("交房租"),
                                          true,
                                          {},
                                          {2025, 5, 1, 9, 0},
                                          false};
    return record;
}

} // namespace

class PrivateFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createdFilesAndFoldersAreTheOwnersOnly_data() {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 077") << 077;
        // Takes even the owner's own bits: the folders must still be usable.
        QTest::newRow("umask 777") << 0777;
    }
    void createdFilesAndFoldersAreTheOwnersOnly() {
        QFETCH(int, mask);
        StateFixture fixture;
        const QString root = fixture.temporary.path();
        const QString dataDirectory = root + QStringLiteral("/share/deeper/data");
        const QString stateDirectory = root + QStringLiteral("/state/app");
        fixture.environment->variables.insert(QStringLiteral("KELMO_DATA_DIR"), dataDirectory);
        const ScopedUmask privateMask{mode_t(mask)};

        AppState state(fixture.services());
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("交房租"))));
        state.waitForWrites();
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        const NotificationFile notifications(stateDirectory);
        QVERIFY(notifications.save(oneRequest()));

        for (const QString& folder :
             {root + QStringLiteral("/share"), root + QStringLiteral("/share/deeper"),
              dataDirectory, root + QStringLiteral("/state"), stateDirectory})
            QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(dataDirectory + QStringLiteral("/data.json")), mode_t(0600));
        QCOMPARE(modeOf(notifications.path()), mode_t(0600));
        // And they are written again as they were created.
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("买菜"))));
        state.waitForWrites();
        QVERIFY(notifications.save(NotificationRecord{}));
        QCOMPARE(modeOf(dataDirectory + QStringLiteral("/data.json")), mode_t(0600));
        QCOMPARE(modeOf(notifications.path()), mode_t(0600));
    }

    // But for write access of others: no file is written that another account may change (a
    // data folder or file that others may write is not used at all, see the storage tests).
    void existingModesAreKept_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("writtenMode");
        QTest::newRow("shared for reading") << 0755 << 0644 << 0644;
        QTest::newRow("group may write") << 0770 << 0660 << 0640;
        QTest::newRow("group may read") << 0750 << 0640 << 0640;
    }
    void existingModesAreKept() {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, writtenMode);
        const bool othersMayWrite = ((folderMode | fileMode) & 022) != 0;
        StateFixture fixture;
        fixture.store(DayDocument{});
        const QString stateDirectory = fixture.temporary.filePath(QStringLiteral("state"));
        const NotificationFile notifications(stateDirectory);
        QVERIFY(notifications.save(NotificationRecord{}));
        const QString configDirectory = fixture.temporary.filePath(QStringLiteral("config"));
        const QString preferencesFile = configDirectory + QStringLiteral("/kelmo.conf");
        settingsPreferencesStore(preferencesFile)
            ->setString(QStringLiteral("appearance"), QStringLiteral("auto"));
        QStringList folders{stateDirectory, configDirectory};
        // The preferences are written by the toolkit, which keeps the mode as it is.
        QStringList files{notifications.path(), preferencesFile};
        if (!othersMayWrite) {
            folders << fixture.dataDirectory;
            files << fixture.dataFile();
        }
        for (const QString& folder : folders)
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
        for (const QString& file : files)
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)), 0);
        const ScopedUmask openMask{0};

        AppState state(fixture.services());
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("交房租"))));
        state.waitForWrites();
        QVERIFY(notifications.save(oneRequest()));
        settingsPreferencesStore(preferencesFile)
            ->setString(QStringLiteral("appearance"), QStringLiteral("dark"));

        for (const QString& folder : folders)
            QCOMPARE(modeOf(folder), mode_t(folderMode));
        for (const QString& file : files)
            QCOMPARE(modeOf(file), mode_t(file == preferencesFile ? fileMode : writtenMode));
    }
};

QTEST_GUILESS_MAIN(PrivateFilesTest)
#include "tst_private_files.moc"
