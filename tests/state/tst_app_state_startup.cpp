/*
 * Checks AppState's start-up: where it finds the data directory, and how it loads the data file,
 * either directly or from a preload running elsewhere. It shows how an unreadable file puts the
 * state into a read-only mode that writes nothing, and which preferences it reads without writing.
 * It also shows how the notification settings answer, handled later on the event loop, decides
 * whether reminders are withdrawn and planned. PreloadGate holds a preload back until the test
 * opens it, so the state can be observed both before and after the file is in.
 * WorkingDirectoryGuard undoes a change of working directory. expectNothingWritten is shared by
 * the read-only tests.
 */
#include "state/AppState.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <future>

using namespace kelmo;
using namespace kelmo::test;

namespace {
// Every load error starts with this text; the tests compare this prefix exactly and treat whatever
// follows it as the reason.
const QString loadFailed =
    QStringLiteral("本地数据未能读取，原文件已保留。请先检查数据目录，暂不写入新内容。\n");

// A document with one task on 10 March 2025. Tests tell which file a state read by the task's
// title.
DayDocument oneTaskDocument(const QString& title = QStringLiteral("买牛奶")) {
    DayDocument document;
    document.items << makeItem(ItemKind::task, title, Day(2025, 3, 10));
    return document;
}

// A preload of the data file that reads it only when the test opens the gate, as a long file
// would still be being read when the state starts.
class PreloadGate {
public:
    // The job blocks on its own copy of the shared future until open is called, then loads the
    // directory with LocalRepository. It captures the future and the directory by value, not this,
    // so it does not depend on the gate object itself.
    PreloadGate(AppServices& services, const QString& directory) {
        services.preload = DocumentPreload::start(directory, [directory, opened = m_opened] {
            opened.wait();
            return LocalRepository(directory).loadWithIdentity();
        });
    }
    // Opening on destruction releases a job still blocked on the gate, so the job can finish even
    // in a test that never opens it.
    ~PreloadGate() { open(); }
    // A promise's value may be set only once, and a second set_value throws; m_done makes repeated
    // opens, including the destructor's, harmless.
    void open() {
        if (!m_done)
            m_gate.set_value();
        m_done = true;
    }

private:
    std::promise<void> m_gate;
    // Initialised from m_gate, which is declared above it and is therefore constructed first.
    std::shared_future<void> m_opened = m_gate.get_future().share();
    bool m_done = false;
};

// Restores the working directory a test changed.
struct WorkingDirectoryGuard {
    // Captured when the guard is made, so the guard must exist before the test changes directory.
    QString previous = QDir::currentPath();
    ~WorkingDirectoryGuard() { QDir::setCurrent(previous); }
};
} // namespace

class AppStateStartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialValues() {
        // A fresh state over a directory with no file: every value is at its default, and canWrite
        // is true with a repository even though nothing exists on disk. Notifications stay off
        // because no answer has been processed yet.
        StateFixture fixture(QDateTime(QDate(2025, 3, 10), QTime(23, 30)));
        AppState state(fixture.services());
        // 23:30 in New York is already the 11th in UTC: today comes from the state's calendar.
        QCOMPARE(state.selectedDay(), Day(2025, 3, 10));
        QCOMPARE(state.month(), Day(2025, 3, 1));
        QCOMPARE(state.section(), AppSection::calendar);
        QCOMPARE(state.query(), QString());
        QCOMPARE(state.document(), DayDocument());
        QVERIFY(!state.error());
        QVERIFY(!state.feedback());
        QVERIFY(!state.editing());
        QVERIFY(!state.showingEditor());
        QVERIFY(state.canWrite());
        QVERIFY(state.repository());
        QVERIFY(!state.notificationsEnabled());
        // Nothing is created on disk by starting.
        QVERIFY(!QFileInfo::exists(fixture.dataDirectory));
    }

    // The directory named by the environment wins. A file in the default directory exists only to
    // prove that it is never read.
    void dataDirectoryFromEnvironmentIsLoaded() {
        StateFixture fixture;
        fixture.store(oneTaskDocument());
        // A different file where the fallback would look, which must not be consulted.
        const QString fallback = fixture.services().defaultDataDirectory;
        LocalRepository(fallback).save(oneTaskDocument(QStringLiteral("别处的数据")));

        AppState state(fixture.services());
        QCOMPARE(state.directory(), fixture.dataDirectory);
        QCOMPARE(state.items().size(), 1);
        QCOMPARE(state.items().first().title, QStringLiteral("买牛奶"));
        QCOMPARE(state.repository()->fileURL(), fixture.dataFile());
    }

    // With no environment variables at all, the default data directory from the services is used.
    void dataDirectoryFallsBackWhenUnset() {
        StateFixture fixture;
        fixture.environment->variables.clear();
        const QString fallback = fixture.services().defaultDataDirectory;
        LocalRepository(fallback).save(oneTaskDocument(QStringLiteral("默认目录")));

        AppState state(fixture.services());
        QCOMPARE(state.directory(), fallback);
        QCOMPARE(state.items().first().title, QStringLiteral("默认目录"));
    }

    void dataDirectoryIsRelativeToWorkingDirectory_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expectedBelowWorkingDirectory");
        // Present but empty is a value, not absence: it names the working directory.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("relative") << QStringLiteral("sub/dir") << QStringLiteral("sub/dir");
    }
    void dataDirectoryIsRelativeToWorkingDirectory() {
        QFETCH(QString, value);
        QFETCH(QString, expectedBelowWorkingDirectory);
        StateFixture fixture;
        WorkingDirectoryGuard guard;
        // The working directory lies inside the fixture's temporary directory. Saving must come
        // first: it creates the directories, and setCurrent fails on a directory that does not
        // exist.
        const QString workingDirectory = fixture.temporary.filePath(QStringLiteral("cwd"));
        const QString expected =
            QDir::cleanPath(QDir(workingDirectory).filePath(expectedBelowWorkingDirectory));
        LocalRepository(expected).save(oneTaskDocument(QStringLiteral("工作目录")));
        QVERIFY(QDir::setCurrent(workingDirectory));
        // The variable is set after the directory change; the state resolves a relative value
        // against the working directory when it is constructed.
        fixture.environment->variables.insert(QStringLiteral("KELMO_DATA_DIR"), value);

        AppState state(fixture.services());
        QCOMPARE(state.directory(), expected);
        QCOMPARE(state.items().size(), 1);
        QCOMPARE(state.items().first().title, QStringLiteral("工作目录"));
    }

    void unreadableFileGivesReadOnlyMode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // empty: a platform text, only required to exist
        // An empty file is unreadable, not an empty document.
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("broken json") << QByteArray("{\"items\": [") << QString();
        // A well-formed file with an unsupported schema number is also refused, with a specific
        // reason.
        QTest::newRow("schema 2") << QByteArray(R"({"items": [], "schema": 2})")
                                  << QStringLiteral("不支持的数据 schema：2");
        // The JSON parses, but a birthday with no day is rejected as content.
        QTest::newRow("birthday without day")
            << QByteArray(R"({"items": [{"id": "0F4C5B9E-4C1B-4F4B-9A57-3C9B7C1D2E3F",
                "title": "妈妈", "kind": "birthday", "important": false, "note": "",
                "remind": false, "createdAt": 1, "updatedAt": 1}], "schema": 1})")
            << QStringLiteral("生日和纪念日必须有日期");
    }
    // Each unreadable file leaves the state with no repository, no items and an error made of
    // loadFailed plus a reason. Then every writing call must leave the original bytes untouched.
    void unreadableFileGivesReadOnlyMode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        StateFixture fixture;
        fixture.storeBytes(bytes);

        AppState state(fixture.services());
        QVERIFY(!state.canWrite());
        QVERIFY(!state.repository());
        QVERIFY(state.items().isEmpty());
        QVERIFY(state.error());
        QVERIFY2(state.error()->startsWith(loadFailed), qPrintable(*state.error()));
        const QString description = state.error()->mid(loadFailed.size());
        if (reason.isEmpty())
            QVERIFY(!description.isEmpty());
        else
            QCOMPARE(description, reason);

        expectNothingWritten(state, fixture, bytes);
    }

    // A directory sitting where the data file belongs also fails loading, with a non-empty reason
    // after the prefix, and the directory is left in place.
    void directoryAtFilePathGivesReadOnlyMode() {
        StateFixture fixture;
        QVERIFY(QDir().mkpath(fixture.dataFile()));
        AppState state(fixture.services());
        QVERIFY(!state.canWrite());
        QVERIFY(state.error() && state.error()->startsWith(loadFailed));
        QVERIFY(state.error()->size() > loadFailed.size());
        QVERIFY(QFileInfo(fixture.dataFile()).isDir());
    }

    void preloadedReadServesItsOwnDirectoryOnce_data() {
        QTest::addColumn<bool>("sameDirectory");
        QTest::addColumn<QString>("expectedTitle");
        QTest::newRow("same directory") << true << QStringLiteral("预读的数据");
        QTest::newRow("another directory") << false << QStringLiteral("文件里的数据");
    }
    // A finished preload is used only when its directory equals the one the state resolves, and
    // only once. Any other state reads the file itself.
    void preloadedReadServesItsOwnDirectoryOnce() {
        QFETCH(bool, sameDirectory);
        QFETCH(QString, expectedTitle);
        StateFixture fixture;
        fixture.store(oneTaskDocument(QStringLiteral("文件里的数据")));
        AppServices services = fixture.services();
        // The preload carries a default-constructed FileIdentity, and the first state still
        // accepts it and can write.
        services.preload = DocumentPreload::finished(
            sameDirectory ? fixture.dataDirectory : fixture.dataDirectory + QStringLiteral("-别处"),
            StoredDocument{oneTaskDocument(QStringLiteral("预读的数据")), FileIdentity()});

        AppState first(services);
        QCOMPARE(first.items().first().title, expectedTitle);
        QVERIFY(first.canWrite());
        // Taken once: a second state reads the file.
        AppState second(services);
        QCOMPARE(second.items().first().title, QStringLiteral("文件里的数据"));
    }

    // Read first or still being read when the state starts: the unreadable file gives
    // read-only mode and its alert, and stays as it is.
    void preloadedFailureGivesReadOnlyMode_data() {
        QTest::addColumn<bool>("stillReading");
        QTest::newRow("read first") << false;
        QTest::newRow("still being read") << true;
    }
    // In the still-reading row the state is constructed before the gate opens, so there is no
    // error right after construction. The error arrives later, which is why QTRY_VERIFY spins the
    // event loop until the condition holds.
    void preloadedFailureGivesReadOnlyMode() {
        QFETCH(bool, stillReading);
        StateFixture fixture;
        const QByteArray bytes("{\"items\": [");
        fixture.storeBytes(bytes);
        AppServices services = fixture.services();
        PreloadGate gate(services, fixture.dataDirectory);
        if (!stillReading)
            gate.open();

        AppState state(services);
        if (stillReading) {
            QVERIFY(!state.error());
            gate.open();
        }
        QTRY_VERIFY(state.error());
        QVERIFY(state.error()->startsWith(loadFailed));
        QVERIFY(!state.canWrite());
        expectNothingWritten(state, fixture, bytes);
    }

    // A long file still being read when the state starts: the state is empty and takes no
    // change, and no reminder is withdrawn, until the file is in; then all is as if it had
    // been read first: its items, reminders planned from them, a reminder opened meanwhile.
    void stateFillsWhenTheFileIsIn() {
        StateFixture fixture;
        const DayDocument stored = oneTaskDocument();
        fixture.store(stored);
        fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        AppServices services = fixture.services();
        PreloadGate gate(services, fixture.dataDirectory);

        AppState state(services);
        // Notifications are enabled even though the file is not yet in.
        QCoreApplication::processEvents(); // the settings answer
        QVERIFY(state.notificationsEnabled());
        QVERIFY(state.items().isEmpty());
        QVERIFY(!state.error());
        // Nothing offers a change that would be refused: 新建 and the editor's save are off.
        QVERIFY(!state.canWrite());
        // newItem does nothing while canWrite is false, so the editor stays closed.
        state.newItem(ItemKind::task);
        QVERIFY(!state.showingEditor());
        QVERIFY(!state.save(makeItem(ItemKind::task, QStringLiteral("太早"), Day(2025, 3, 11))));
        // The enabled answer withdraws nothing while the items are unknown, so reminders from
        // before are not lost.
        QVERIFY(!fixture.center->calls.contains(QStringLiteral("removeAll")));
        NotificationRequest opened;
        opened.userInfo = {{QStringLiteral("itemID"), uuidText(stored.items.first().id)}};
        opened.trigger = {2025, 3, 10, 9, 0};
        // The reminder names the stored item's id through itemID. It is held back and opens
        // nothing until loading finishes.
        state.openReminder(opened);
        QVERIFY(!state.showingEditor());

        // After the gate opens, the document arrives through the event loop. The held reminder
        // then opens the item's editor and selects 10 March.
        gate.open();
        QTRY_COMPARE(state.document(), stored);
        QVERIFY(state.canWrite());
        QVERIFY(!state.error());
        QVERIFY(fixture.center->calls.contains(QStringLiteral("removeAll")));
        QVERIFY(state.showingEditor());
        QCOMPARE(state.editing()->id, stored.items.first().id);
        QCOMPARE(state.selectedDay(), Day(2025, 3, 10));
        // Once the editor is closed, saving works. waitForWrites lets the write finish before the
        // file is read back with two items.
        state.setShowingEditor(false);
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("现在"), Day(2025, 3, 11))));
        state.waitForWrites();
        QCOMPARE(LocalRepository(fixture.dataDirectory).load()->items.size(), 2);
    }

    // Only the lower-case texts auto, dark and light are recognised; any other text follows the
    // desktop. Reading the preference never writes it back.
    void appearanceIsReadWithoutWritingIt_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<AppearanceChoice>("expected");
        QTest::newRow("nothing stored")
            << std::optional<QString>() << AppearanceChoice::followDesktop;
        QTest::newRow("auto") << std::optional<QString>(QStringLiteral("auto"))
                              << AppearanceChoice::followDesktop;
        QTest::newRow("dark") << std::optional<QString>(QStringLiteral("dark"))
                              << AppearanceChoice::dark;
        QTest::newRow("light") << std::optional<QString>(QStringLiteral("light"))
                               << AppearanceChoice::light;
        // Follows the desktop, and the text stays stored until the user chooses.
        QTest::newRow("other case")
            << std::optional<QString>(QStringLiteral("Dark")) << AppearanceChoice::followDesktop;
    }
    void appearanceIsReadWithoutWritingIt() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(AppearanceChoice, expected);
        StateFixture fixture;
        if (stored)
            fixture.preferences->values.insert(QStringLiteral("appearance"), *stored);

        AppState state(fixture.services());
        QCOMPARE(state.appearance(), expected);
        QVERIFY(fixture.preferences->writes.isEmpty());
    }

    // Stored beside the appearance; only "off" hides the lunar calendar.
    void lunarCalendarPreference_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing stored") << std::optional<QString>() << true;
        QTest::newRow("off") << std::optional<QString>(QStringLiteral("off")) << false;
        QTest::newRow("on") << std::optional<QString>(QStringLiteral("on")) << true;
        QTest::newRow("anything else") << std::optional<QString>(QStringLiteral("Off")) << true;
    }
    void lunarCalendarPreference() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, shown);
        StateFixture fixture;
        if (stored)
            fixture.preferences->values.insert(QStringLiteral("lunarCalendar"), *stored);
        AppState state(fixture.services());
        QCOMPARE(state.showsLunarCalendar(), shown);
        QVERIFY(fixture.preferences->writes.isEmpty());

        // Toggling records exactly one preference write, of the form key=value.
        state.setShowsLunarCalendar(!shown);
        QCOMPARE(state.showsLunarCalendar(), !shown);
        QCOMPARE(fixture.preferences->writes,
                 QStringList{QStringLiteral("lunarCalendar=") +
                             (shown ? QStringLiteral("off") : QStringLiteral("on"))});
    }

    // Only authorized enables notifications; provisional and ephemeral do not.
    void settingsAnswerEnablesOnlyWhenAuthorised_data() {
        QTest::addColumn<AuthorizationStatus>("status");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("not determined") << AuthorizationStatus::notDetermined << false;
        QTest::newRow("denied") << AuthorizationStatus::denied << false;
        QTest::newRow("authorized") << AuthorizationStatus::authorized << true;
        QTest::newRow("provisional") << AuthorizationStatus::provisional << false;
        QTest::newRow("ephemeral") << AuthorizationStatus::ephemeral << false;
    }
    void settingsAnswerEnablesOnlyWhenAuthorised() {
        QFETCH(AuthorizationStatus, status);
        QFETCH(bool, enabled);
        StateFixture fixture;
        fixture.center->settingsAnswer = status;

        AppState state(fixture.services());
        // The answer is carried to the UI thread as a task: not handled during construction.
        QVERIFY(!state.notificationsEnabled());
        QCOMPARE(fixture.center->calls, QStringList{QStringLiteral("settings")});

        QCoreApplication::processEvents();
        QCOMPARE(state.notificationsEnabled(), enabled);
        // Scheduling ran after the answer; it withdraws only when notifications are enabled.
        QCOMPARE(fixture.center->calls.contains(QStringLiteral("removeAll")), enabled);
    }

    // With the answer reset to empty, notifications stay off, no error is set, and no scheduling
    // call follows the settings query.
    void settingsQueryWithoutAnswerChangesNothing() {
        StateFixture fixture;
        fixture.center->settingsAnswer.reset();
        AppState state(fixture.services());
        QCoreApplication::processEvents();
        QVERIFY(!state.notificationsEnabled());
        QVERIFY(!state.error());
        QCOMPARE(fixture.center->calls, QStringList{QStringLiteral("settings")});
    }

    // The state is destroyed before the queued answer is processed. The answer is dropped, and no
    // removeAll or addition follows.
    void settingsAnswerAfterTheStateIsGoneIsDropped() {
        StateFixture fixture;
        fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        { AppState state(fixture.services()); }
        QCoreApplication::processEvents();
        QCOMPARE(fixture.center->calls, QStringList{QStringLiteral("settings")});
    }

    // Read-only but authorised: the run still withdraws every pending request, including one made
    // before start, and adds none because there are no items.
    void readOnlyStartWithdrawsEveryReminderAndAddsNone() {
        StateFixture fixture;
        fixture.storeBytes("not json");
        fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        fixture.center->pending.insert(QStringLiteral("EARLIER"), NotificationRequest{});

        AppState state(fixture.services());
        QCoreApplication::processEvents();
        QVERIFY(state.notificationsEnabled());
        QCOMPARE(fixture.center->calls,
                 (QStringList{QStringLiteral("settings"), QStringLiteral("removeAll")}));
        QVERIFY(fixture.center->pending.isEmpty());
    }

private:
    // Every writing operation of a read-only run does nothing, reports nothing and leaves the
    // file exactly as it was; only `edit` opens the editor.
    void expectNothingWritten(AppState& state, const StateFixture& fixture,
                              const QByteArray& bytes) {
        // The error is captured first so it can be compared unchanged after the writing calls. Of
        // those calls, only save returns a value, and it must be false.
        const std::optional<QString> error = state.error();
        const DayItem item = makeItem(ItemKind::task, QStringLiteral("新的小事"));

        QVERIFY(!state.save(item));
        state.remove(item);
        state.toggleImportant(item);
        state.toggleCompleted(item);
        state.newItem(ItemKind::birthday);
        QVERIFY(!state.showingEditor());
        QVERIFY(!state.editing());

        QCOMPARE(state.error(), error);
        QVERIFY(!state.feedback());
        QVERIFY(state.items().isEmpty());
        QCOMPARE(fixture.fileBytes(), bytes);
        // Only data.json remains in the directory: no other file was created beside it.
        QCOMPARE(QDir(fixture.dataDirectory).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("data.json")});

        // edit still opens the editor even though nothing can be saved.
        state.edit(item);
        QVERIFY(state.showingEditor());
        QCOMPARE(state.editing(), item);
    }
};

QTEST_GUILESS_MAIN(AppStateStartupTest)
#include "tst_app_state_startup.moc"
