// The data file changed by other programs while the state runs: another process replaces,
// rewrites, removes or breaks it, and the state must show what the file holds, never write
// over a change it has not seen, and never write a file that does not load. The other program
// is this executable started again with KELMO_OUTSIDE_EDIT set; a second mode of it makes
// changes and quits at once, to show that quitting waits for the write.
#include "state/AppState.h"
#include "state/ItemMerge.h"
#include "state/StateMessages.h"
#include "state/store/DataFolderWatcher.h"
#include "storage/AtomicFile.h"
#include "storage/DocumentCodec.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/TestServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelmo;
using namespace kelmo::test;

namespace {

constexpr char outsideVariable[] = "KELMO_OUTSIDE_EDIT";
constexpr char quittingVariable[] = "KELMO_QUITTING_WRITER";

// How the other program changes the file.
enum class Outside {
    // A new file renamed over the old one, as careful editors and sync tools save (an empty
    // folder in its place is removed first).
    replace,
    // The old file truncated and written again.
    rewrite,
    // Written again in place, then given back its old modification time.
    rewriteKeepingTime,
    remove,
};

const char* outsideName(Outside how) {
    switch (how) {
    case Outside::replace:
        return "replace";
    case Outside::rewrite:
        return "rewrite";
    case Outside::rewriteKeepingTime:
        return "rewrite-keeping-time";
    case Outside::remove:
        return "remove";
    }
    return "";
}

// The other program: changes the file at argv[1] as KELMO_OUTSIDE_EDIT says, with the bytes it
// reads from standard input, creating the folder if needed.
int runOutsideEdit(const char* path) {
    const QByteArray how = qgetenv(outsideVariable);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = input.readAll();
    const QString file = QString::fromLocal8Bit(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (how == "remove")
        return ::unlink(path) == 0 ? 0 : 1;
    const auto writeAll = [&bytes](int handle) {
        const bool whole = handle >= 0 && ::write(handle, bytes.constData(),
                                                  size_t(bytes.size())) == ssize_t(bytes.size());
        return handle >= 0 && ::close(handle) == 0 && whole;
    };
    if (how == "replace") {
        // An empty folder in the file's place goes first, in the same breath.
        ::rmdir(path);
        const QByteArray temporary = QFile::encodeName(file + QStringLiteral(".outside"));
        return writeAll(::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600)) &&
                       ::rename(temporary.constData(), path) == 0
                   ? 0
                   : 1;
    }
    struct stat before {};
    const bool existed = ::stat(path, &before) == 0;
    if (!writeAll(::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600)))
        return 1;
    if (how == "rewrite-keeping-time" && existed) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        return ::utimensat(AT_FDCWD, path, times, 0) == 0 ? 0 : 1;
    }
    return 0;
}

void changeFromOutside(const QString& path, Outside how, const QByteArray& bytes = {}) {
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(outsideVariable, outsideName(how));
    editor.setProcessEnvironment(environment);
    editor.setProcessChannelMode(QProcess::ForwardedChannels);
    editor.start(QCoreApplication::applicationFilePath(), {path});
    QVERIFY2(editor.waitForStarted(), qPrintable(editor.errorString()));
    editor.write(bytes);
    editor.closeWriteChannel();
    QVERIFY(editor.waitForFinished(30000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
}

void changeFromOutside(const QString& path, Outside how, const DayDocument& document) {
    changeFromOutside(path, how, DocumentCodec::encode(document));
}

// The other mode: a state on the folder KELMO_QUITTING_WRITER names takes `count` new items
// one after another and the application quits in the same turn of its event loop.
int runQuittingWriter(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    AppServices services;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    services.clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2025, 3, 10), QTime(8, 0), zone), zone);
    auto environment = std::make_shared<MapEnvironment>();
    environment->variables.insert(QStringLiteral("KELMO_DATA_DIR"),
                                  qEnvironmentVariable(quittingVariable));
    services.environment = environment;
    services.preferences = std::make_shared<MemoryPreferences>();
    services.notificationCenter = std::make_shared<RecordingNotificationCenter>();
    auto state = std::make_unique<AppState>(std::move(services));
    const int count = QByteArray(argv[1]).toInt();
    QTimer::singleShot(0, &application, [&] {
        for (int i = 0; i < count; ++i) {
            DayItem item = makeItem(ItemKind::task, QStringLiteral("第 %1 件").arg(i));
            item.note = QString(2000, QChar(u'记'));
            if (!state->save(item))
                std::exit(3);
        }
        QCoreApplication::quit();
    });
    const int status = application.exec();
    state.reset();
    return status;
}

DayDocument onDisk(const QString& directory) {
    return LocalRepository(directory).load().value_or(DayDocument{-1, {}});
}

// Moves the file's modification time by `seconds`: ahead, as a file from a machine whose clock
// runs ahead has it (until then the time cannot tell a rewrite); or back, as a file synced
// from elsewhere has it.
void moveTime(const QString& path, qint64 seconds) {
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec += seconds;
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

enum class Change {
    saveRemovedElsewhere,
    saveNew,
    remove,
    toggleImportant,
    toggleCompleted,
    toggleRemovedElsewhere
};

// The item the editor is open on, and its versions: as changed elsewhere and by the user.
DayItem editedTask() {
    DayItem item = makeItem(ItemKind::task, QStringLiteral("交房租"), Day(2025, 3, 20));
    item.note = QStringLiteral("月底前");
    return item;
}

DayItem withChanges(DayItem item, ItemFields fields, bool byUser) {
    if (fields.testFlag(ItemField::title))
        item.title = byUser ? QStringLiteral("交房租和水费") : QStringLiteral("交房租（已催）");
    if (fields.testFlag(ItemField::note))
        item.note = byUser ? QStringLiteral("带上收据") : QStringLiteral("房东换了账户");
    if (fields.testFlag(ItemField::date))
        item.day = byUser ? Day(2025, 3, 28) : Day(2025, 4, 1);
    if (fields.testFlag(ItemField::important))
        item.important = !item.important;
    return item;
}

} // namespace

Q_DECLARE_METATYPE(Outside)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(ItemFields)

class AppStateOutsideChangesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outsideChangeIsShownAndSaid_data() {
        QTest::addColumn<Outside>("how");
        QTest::addColumn<bool>("throughLink");
        // How far the file's modification time is moved before the state reads it.
        QTest::addColumn<qint64>("timeShift");
        QTest::newRow("replaced by rename") << Outside::replace << false << qint64(0);
        QTest::newRow("rewritten in place") << Outside::rewrite << false << qint64(0);
        QTest::newRow("same size and modification time")
            << Outside::rewriteKeepingTime << false << qint64(3600);
        // As a sync tool's quick check leaves it: the time long past, kept by the rewrite.
        QTest::newRow("same size and an old modification time")
            << Outside::rewriteKeepingTime << false << qint64(-5 * 365 * 86400);
        QTest::newRow("behind a symbolic link, replaced by rename")
            << Outside::replace << true << qint64(0);
    }
    void outsideChangeIsShownAndSaid() {
        QFETCH(Outside, how);
        QFETCH(bool, throughLink);
        QFETCH(qint64, timeShift);
        StateFixture fixture;
        QString target = fixture.dataFile();
        if (throughLink) {
            const QString elsewhere = fixture.temporary.filePath(QStringLiteral("elsewhere"));
            QVERIFY(QDir().mkpath(elsewhere) && QDir().mkpath(fixture.dataDirectory));
            target = elsewhere + QStringLiteral("/real.json");
            QVERIFY(QFile::link(QStringLiteral("../elsewhere/real.json"), fixture.dataFile()));
            QVERIFY(LocalRepository(elsewhere).save(threeTasks()));
            QVERIFY(QFile::rename(elsewhere + QStringLiteral("/data.json"), target));
        } else {
            fixture.store(threeTasks());
        }
        if (timeShift != 0)
            moveTime(target, timeShift);
        AppState state(fixture.services());
        state.waitForWrites();
        QCOMPARE(state.document(), threeTasks());

        DayDocument changed = threeTasks();
        changed.items[1].title = QStringLiteral("贰"); // as many bytes as "二"
        if (how != Outside::rewriteKeepingTime)
            changed.items << makeItem(ItemKind::birthday, QStringLiteral("外婆"), Day(1940, 2, 3));
        changeFromOutside(target, how, changed);
        const QByteArray bytes = DocumentCodec::encode(changed);

        QTRY_COMPARE(state.document(), changed);
        QCOMPARE(state.feedback(), StateMessages::outsideChangesLoaded());
        QVERIFY(!state.error());
        state.waitForWrites();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QVERIFY(QFileInfo(fixture.dataFile()).isSymLink() == throughLink);
    }

    // The user's change reaches a file that changed since it was last seen (the watch has not
    // told yet): it is applied to what the file holds now, by id, and a toggle sets only its
    // own field on the item as it is now.
    void changeAfterUnseenOutsideChangeKeepsBoth_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("save of an item removed elsewhere")
            << Change::saveRemovedElsewhere << QStringList{"一（外）", "三", "新加的", "二"};
        QTest::newRow("save of a new item")
            << Change::saveNew << QStringList{"一（外）", "三", "新加的", "四"};
        QTest::newRow("remove") << Change::remove << QStringList{"三", "新加的"};
        QTest::newRow("toggle important")
            << Change::toggleImportant << QStringList{"一（外）", "三", "新加的"};
        QTest::newRow("toggle completed")
            << Change::toggleCompleted << QStringList{"一（外）", "三", "新加的"};
        QTest::newRow("toggle of an item removed elsewhere")
            << Change::toggleRemovedElsewhere << QStringList{"一（外）", "三", "新加的"};
    }
    void changeAfterUnseenOutsideChangeKeepsBoth() {
        QFETCH(Change, change);
        QFETCH(QStringList, expected);
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());
        state.waitForWrites();
        const DayItem first = state.items().at(0);
        const DayItem second = state.items().at(1);

        // Elsewhere: the first item renamed, the second removed, one added.
        DayDocument outside = threeTasks();
        outside.items[0].title = QStringLiteral("一（外）");
        outside.items.removeAt(1);
        outside.items << makeItem(ItemKind::task, QStringLiteral("新加的"));
        changeFromOutside(fixture.dataFile(), Outside::replace, outside);

        switch (change) {
        case Change::saveRemovedElsewhere: {
            DayItem edited = second;
            edited.note = QStringLiteral("改过的备注");
            QVERIFY(state.save(edited));
            break;
        }
        case Change::saveNew:
            QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("四"))));
            break;
        case Change::remove:
            state.remove(first);
            break;
        case Change::toggleImportant:
            state.toggleImportant(first);
            break;
        case Change::toggleCompleted:
            state.toggleCompleted(first);
            break;
        case Change::toggleRemovedElsewhere:
            state.toggleImportant(second);
            break;
        }
        state.waitForWrites();

        const DayDocument stored = onDisk(fixture.dataDirectory);
        QCOMPARE(titles(stored.items), expected);
        QCOMPARE(state.document(), stored);
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        QCOMPARE(state.feedback(), StateMessages::outsideChangesLoaded());
        const DayItem& stillFirst = stored.items.first();
        if (change == Change::toggleImportant)
            QVERIFY(stillFirst.important && !stillFirst.isCompleted());
        if (change == Change::toggleCompleted)
            QVERIFY(stillFirst.isCompleted() && !stillFirst.important);
        if (change == Change::saveRemovedElsewhere)
            QCOMPARE(stored.items.last().note, QStringLiteral("改过的备注"));
    }

    // The editor saves a stored item after another program changed it: each field the user
    // changed is the user's, every other field is the file's; where both changed a field the
    // user's value stands and the feedback names it. Whether or not the window had seen the
    // change, the file ends the same.
    void editorSaveKeepsChangesMadeElsewhere_data() {
        QTest::addColumn<ItemFields>("mine");
        QTest::addColumn<ItemFields>("theirs");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<QString>("feedback");
        const ItemFields allButTitle = {ItemField::note, ItemField::date, ItemField::important};
        const QString loaded = StateMessages::outsideChangesLoaded();
        QTest::newRow("one word added to the title, the rest changed elsewhere")
            << ItemFields(ItemField::title) << allButTitle << true << loaded;
        QTest::newRow("the same, before the window saw the change")
            << ItemFields(ItemField::title) << allButTitle << false << QString();
        QTest::newRow("nothing changed by the user")
            << ItemFields() << (allButTitle | ItemField::title) << true << loaded;
        QTest::newRow("the title changed on both sides")
            << ItemFields(ItemField::title) << (allButTitle | ItemField::title) << true
            << QStringLiteral("已保存；标题覆盖了在别处所做的更改");
        QTest::newRow("title, note and date changed on both sides")
            << ItemFields(ItemField::title | ItemField::note | ItemField::date)
            << (allButTitle | ItemField::title) << true
            << QStringLiteral("已保存；标题、日期、备注覆盖了在别处所做的更改");
        QTest::newRow("the same change on both sides")
            << ItemFields(ItemField::important) << ItemFields(ItemField::important) << true
            << loaded;
        QTest::newRow("both sides, before the window saw the change")
            << ItemFields(ItemField::title | ItemField::note) << (allButTitle | ItemField::title)
            << false << QString();
    }
    void editorSaveKeepsChangesMadeElsewhere() {
        QFETCH(ItemFields, mine);
        QFETCH(ItemFields, theirs);
        QFETCH(bool, seen);
        QFETCH(QString, feedback);
        StateFixture fixture;
        DayDocument start = threeTasks();
        start.items.insert(1, editedTask());
        fixture.store(start);
        AppState state(fixture.services());
        state.waitForWrites();
        const DayItem opened = state.items().at(1);
        state.edit(opened);
        QCOMPARE(state.editingBase(), opened);

        DayDocument outside = start;
        outside.items[1] = withChanges(opened, theirs, false);
        outside.items[0].title = QStringLiteral("一（外）");
        changeFromOutside(fixture.dataFile(), Outside::replace, outside);
        if (seen)
            QTRY_COMPARE(state.document(), outside);

        QVERIFY(state.saveEdited(withChanges(opened, mine, true), opened));
        state.waitForWrites();

        const DayDocument stored = onDisk(fixture.dataDirectory);
        QCOMPARE(state.document(), stored);
        QCOMPARE(titles(stored.items).at(0), QStringLiteral("一（外）"));
        QCOMPARE(stored.items.size(), start.items.size());
        DayItem expected = ItemMerge::withFields(withChanges(opened, theirs, false),
                                                 withChanges(opened, mine, true), mine);
        QVERIFY(stored.items[1].updatedAt > opened.updatedAt);
        expected.updatedAt = stored.items[1].updatedAt;
        QCOMPARE(stored.items[1], expected);
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        if (seen)
            QCOMPARE(state.feedback(), std::optional<QString>(feedback));
    }

    // The item was removed elsewhere while the editor was open: saving stores it again, at
    // the end, and says so.
    void editorSaveBringsBackAnItemRemovedElsewhere() {
        StateFixture fixture;
        DayDocument start = threeTasks();
        start.items.insert(1, editedTask());
        fixture.store(start);
        AppState state(fixture.services());
        state.waitForWrites();
        const DayItem opened = state.items().at(1);
        state.edit(opened);

        changeFromOutside(fixture.dataFile(), Outside::replace, threeTasks());
        QTRY_COMPARE(state.document(), threeTasks());
        const DayItem mine = withChanges(opened, ItemField::note, true);
        QVERIFY(state.saveEdited(mine, opened));
        QCOMPARE(state.feedback(), StateMessages::savedAfterRemovedElsewhere());
        state.waitForWrites();

        const DayDocument stored = onDisk(fixture.dataDirectory);
        QCOMPARE(state.document(), stored);
        QCOMPARE(titles(stored.items), (QStringList{"一", "二", "三", "交房租"}));
        QCOMPARE(stored.items.last().note, mine.note);
        QCOMPARE(stored.items.last().day, mine.day);
        QVERIFY(!state.error());
    }

    // Another program puts its own file in place at the last moment of a write, after the
    // file was checked and before the new one is renamed over it: nothing it did is lost, and
    // the change is applied to what it wrote.
    void fileReplacedDuringTheWriteIsKept_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("fileAtStart");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("feedback");
        QTest::newRow("a file renamed over it")
            << "rename" << true << QStringList{"一（外）", "三", "新加的", "四"}
            << StateMessages::outsideChangesLoaded();
        QTest::newRow("a file made where there was none")
            << "rename" << false << QStringList{"一（外）", "三", "新加的", "四"}
            << StateMessages::outsideChangesLoaded();
        QTest::newRow("the file removed") << "remove" << true << QStringList{"一", "二", "三", "四"}
                                          << StateMessages::dataFileRecreated();
    }
    void fileReplacedDuringTheWriteIsKept() {
        QFETCH(QString, what);
        QFETCH(bool, fileAtStart);
        QFETCH(QStringList, expected);
        QFETCH(QString, feedback);
        StateFixture fixture;
        if (fileAtStart)
            fixture.store(threeTasks());
        else
            QVERIFY(QDir().mkpath(fixture.dataDirectory));
        AppState state(fixture.services());
        state.waitForWrites();

        DayDocument outside = threeTasks();
        outside.items[0].title = QStringLiteral("一（外）");
        outside.items.removeAt(1);
        outside.items << makeItem(ItemKind::task, QStringLiteral("新加的"));
        const QByteArray outsideBytes = DocumentCodec::encode(outside);
        std::atomic<int> interventions = 0;
        AtomicFile::setBeforeRenameHook([&](const QString& path) {
            if (interventions++ > 0)
                return;
            const QByteArray name = QFile::encodeName(path);
            if (what == QLatin1String("remove")) {
                ::unlink(name.constData());
                return;
            }
            QFile other(path + QStringLiteral(".sync"));
            if (other.open(QIODevice::WriteOnly) &&
                other.write(outsideBytes) == outsideBytes.size())
                other.close();
            ::rename(QFile::encodeName(other.fileName()).constData(), name.constData());
        });
        const auto noHook = qScopeGuard([] { AtomicFile::setBeforeRenameHook({}); });

        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("四"))));
        state.waitForWrites();
        QVERIFY(interventions >= 1);

        const DayDocument stored = onDisk(fixture.dataDirectory);
        QCOMPARE(titles(stored.items), expected);
        QCOMPARE(state.document(), stored);
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        QCOMPARE(state.feedback(), feedback);
        QCOMPARE(QDir(fixture.dataDirectory).entryList(QDir::Files),
                 QStringList{QStringLiteral("data.json")});
    }

    void removedFileKeepsWhatIsShownUntilTheNextChange_data() {
        QTest::addColumn<bool>("seen");
        QTest::newRow("removal seen by the watch") << true;
        QTest::newRow("removal found by the next write") << false;
    }
    void removedFileKeepsWhatIsShownUntilTheNextChange() {
        QFETCH(bool, seen);
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());
        state.waitForWrites();

        changeFromOutside(fixture.dataFile(), Outside::remove);
        if (seen) {
            QTRY_COMPARE(state.feedback(), StateMessages::dataFileRemoved());
            state.waitForWrites();
            QCOMPARE(state.document(), threeTasks());
            QVERIFY(state.canWrite());
            QVERIFY(!QFileInfo::exists(fixture.dataFile()));
        }

        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("四"))));
        state.waitForWrites();
        QCOMPARE(titles(onDisk(fixture.dataDirectory).items),
                 (QStringList{"一", "二", "三", "四"}));
        QCOMPARE(state.document(), onDisk(fixture.dataDirectory));
        QCOMPARE(state.feedback(), StateMessages::dataFileRecreated());
        QVERIFY(!state.error());
    }

    void fileThatNoLongerLoadsIsNeverWritten_data() {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("seen");
        QTest::newRow("half a document") << QStringLiteral("half") << true;
        QTest::newRow("a folder in its place") << QStringLiteral("folder") << true;
        QTest::newRow("half a document, found by the next write")
            << QStringLiteral("half") << false;
        QTest::newRow("unreadable from the start") << QStringLiteral("start") << true;
    }
    void fileThatNoLongerLoadsIsNeverWritten() {
        QFETCH(QString, breakage);
        QFETCH(bool, seen);
        StateFixture fixture;
        const QByteArray half = DocumentCodec::encode(threeTasks()).left(60);
        if (breakage == QLatin1String("start"))
            fixture.storeBytes(half);
        else
            fixture.store(threeTasks());
        AppState state(fixture.services());
        state.waitForWrites();
        const DayDocument lastGood = state.document();

        if (breakage == QLatin1String("half")) {
            changeFromOutside(fixture.dataFile(), Outside::replace, half);
        } else if (breakage == QLatin1String("folder")) {
            changeFromOutside(fixture.dataFile(), Outside::remove);
            QVERIFY(QDir().mkpath(fixture.dataFile()));
        }
        if (!seen) {
            // The change is dropped with the alert: the file is not the one it was made on.
            QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("写不进去"))));
            state.waitForWrites();
        }
        QTRY_VERIFY(!state.canWrite());
        QVERIFY(state.error());
        const QString sentence = StateMessages::loadFailed() + QLatin1Char('\n');
        QVERIFY2(state.error()->startsWith(sentence), qPrintable(*state.error()));
        QVERIFY(state.error()->size() > sentence.size());
        QCOMPARE(state.document(), lastGood);
        QVERIFY(!state.repository());

        // Read-only: nothing is taken, and nothing on disk moves.
        QVERIFY(!state.save(makeItem(ItemKind::task, QStringLiteral("不会写入"))));
        state.remove(lastGood.items.value(0));
        state.waitForWrites();
        if (breakage == QLatin1String("folder"))
            QVERIFY(QFileInfo(fixture.dataFile()).isDir());
        else
            QCOMPARE(fixture.fileBytes(), half);

        // Repaired elsewhere: loaded, said, and writable again.
        DayDocument repaired = threeTasks();
        repaired.items[2].title = QStringLiteral("修好了");
        state.setError(std::nullopt);
        changeFromOutside(fixture.dataFile(), Outside::replace, repaired);
        QTRY_VERIFY(state.canWrite());
        QCOMPARE(state.document(), repaired);
        QCOMPARE(state.feedback(), StateMessages::dataFileReadableAgain());
        QVERIFY(state.repository());
        QVERIFY(!state.error());
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("四"))));
        state.waitForWrites();
        QCOMPARE(titles(onDisk(fixture.dataDirectory).items),
                 (QStringList{"一", "二", "修好了", "四"}));
    }

    // A long write by another program, read while half done: the file does not load and the
    // alert says so; once the file is whole again the alert goes with the read-only mode,
    // unless another message has taken its place meanwhile.
    void unreadableAlertGoesWhenTheFileIsWholeAgain_data() {
        QTest::addColumn<bool>("fromTheStart");
        QTest::addColumn<bool>("otherMessage");
        QTest::newRow("half written while running") << false << false;
        QTest::newRow("half written at start-up") << true << false;
        QTest::newRow("another message since") << false << true;
    }
    void unreadableAlertGoesWhenTheFileIsWholeAgain() {
        QFETCH(bool, fromTheStart);
        QFETCH(bool, otherMessage);
        StateFixture fixture;
        const QByteArray whole = DocumentCodec::encode(threeTasks());
        const QByteArray half = whole.left(whole.size() / 2);
        if (fromTheStart)
            fixture.storeBytes(half);
        else
            fixture.store(DayDocument{});
        AppState state(fixture.services());
        state.waitForWrites();
        if (!fromTheStart)
            changeFromOutside(fixture.dataFile(), Outside::rewrite, half);
        QTRY_VERIFY(!state.canWrite());
        QVERIFY(state.error());
        QVERIFY(state.error()->startsWith(StateMessages::loadFailed()));
        const QString other = QStringLiteral("另一条消息");
        if (otherMessage)
            state.setError(other);

        // The rest of the write: the whole file, in place.
        changeFromOutside(fixture.dataFile(), Outside::rewrite, whole);
        QTRY_VERIFY(state.canWrite());
        QCOMPARE(state.document(), threeTasks());
        QCOMPARE(state.feedback(), StateMessages::dataFileReadableAgain());
        QCOMPARE(state.error(), otherMessage ? std::optional<QString>(other) : std::nullopt);
    }

    void ownWritesAreNotTakenForOutsideChanges() {
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("四"))));
        state.toggleImportant(state.items().first());
        state.remove(state.items().at(1));
        const DayDocument shown = state.document();

        // The writes are on disk; the watch reports them once they are over, and the file is
        // looked at then.
        state.waitForWrites();
        QSignalSpy reported(state.findChild<DataFolderWatcher*>(), &DataFolderWatcher::changed);
        QVERIFY(reported.isValid());
        QTRY_VERIFY(!reported.isEmpty());
        state.waitForWrites();
        QCOMPARE(state.document(), shown);
        QCOMPARE(state.document(), onDisk(fixture.dataDirectory));
        QCOMPARE(state.feedback(), StateMessages::removed());
        QVERIFY(!state.error());
    }

    // The data folder does not exist yet: its nearest existing parent stands in for it, and
    // a file another program puts there is loaded.
    void folderCreatedLaterIsWatched() {
        StateFixture fixture;
        const QString nested = fixture.temporary.filePath(QStringLiteral("a/b/data"));
        fixture.environment->variables.insert(QStringLiteral("KELMO_DATA_DIR"), nested);
        AppState state(fixture.services());
        state.waitForWrites();
        QVERIFY(state.items().isEmpty());

        changeFromOutside(nested + QStringLiteral("/data.json"), Outside::replace, threeTasks());
        QTRY_COMPARE(state.document(), threeTasks());
        QCOMPARE(state.feedback(), StateMessages::outsideChangesLoaded());
    }

    void quittingWaitsForTheWrites() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString directory = folder.filePath(QStringLiteral("data"));
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(quittingVariable, directory);
        writer.setProcessEnvironment(environment);
        writer.setProcessChannelMode(QProcess::ForwardedChannels);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("300")});
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        const DayDocument stored = onDisk(directory);
        QCOMPARE(stored.items.size(), 300);
        QCOMPARE(stored.items.last().title, QStringLiteral("第 299 件"));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(outsideVariable) && argc > 1)
        return runOutsideEdit(argv[1]);
    if (qEnvironmentVariableIsSet(quittingVariable) && argc > 1)
        return runQuittingWriter(argc, argv);
    QCoreApplication application(argc, argv);
    AppStateOutsideChangesTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_state_outside_changes.moc"
