// Hostile and damaged files through the real loaders: the data file through start-up of the
// application state, the notification service's file through its own loader. Every input of
// the fuzzing corpus and every input the fuzzers ever failed on (fuzz/regressions) is one row,
// beside hand-made ones. A file either loads and survives being written back, or is refused
// with its message and left exactly as it was.
#include "state/AppState.h"
#include "state/StateMessages.h"
#include "state/notifications/LocalNotificationService.h"
#include "state/notifications/NotificationFile.h"
#include "state/notifications/NotificationJson.h"
#include "storage/DocumentCodec.h"
#include "support/ItemFactory.h"
#include "support/StorageFixtures.h"
#include "support/TestServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kelmo;
using namespace kelmo::test;
using testing::readFile;

namespace {

// Built at compile time by joining the string literal KELMO_SOURCE_DIR with "/fuzz", so every run
// reads the corpus and regressions from the source tree, wherever the test binary runs.
const QString fuzzDir = QStringLiteral(KELMO_SOURCE_DIR "/fuzz");

// Adds one row of raw bytes for each file in fuzz/corpus/<target> and fuzz/regressions/<target>. A
// file that cannot be opened ends the whole run through qFatal, so a row is never silently
// dropped.
void addFileRows(const QString& target) {
    for (const char* folder : {"corpus", "regressions"}) {
        QDirIterator files(fuzzDir + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') +
                               target,
                           QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            // Row names join the folder and the file name, so a corpus file and a regression file
            // with the same name stay two distinct rows.
            QTest::addRow("%s/%s", folder, qPrintable(files.fileName())) << file.readAll();
        }
    }
}

// Used for deep nesting, such as 100 000 opening brackets with no closing ones.
QByteArray repeated(const char* piece, int times) {
    return QByteArray(piece).repeated(times);
}

// Places `note` as the raw JSON value of the note member of one task item in a schema-1 document.
// The caller supplies the quotes, so the bytes between them reach the parser unescaped. Rows patch
// other members in with replace(), which relies on the exact spellings "createdAt":0, "title":"t"
// and "schema":1 written here.
QByteArray withNote(const QByteArray& note) {
    return R"({"items":[{"createdAt":0,"id":"0F6A2E1C-3B5D-4C8E-9A7F-1D2E3F4A5B6C",)"
           R"("important":false,"kind":"task","note":)" +
           note + R"(,"remind":false,"title":"t","updatedAt":0}],"schema":1})";
}

// Which of the three files read at start-up is replaced by one of the Shape values below.
enum class StateFile { data, reminders, preferences };
enum class Shape { pipe, linkToZero, folder, oversized };

// Puts something other than a readable file of sane size at `path`.
bool makeShape(Shape shape, const QString& path, qint64 oversize) {
    // The path in the file system's encoding, as the POSIX calls below need it.
    const QByteArray encoded = QFile::encodeName(path);
    switch (shape) {
    case Shape::pipe:
        // A FIFO with no writer: opening it for reading blocks until a writer appears, which
        // StallGuard exists to end.
        return ::mkfifo(encoded.constData(), 0600) == 0;
    case Shape::linkToZero:
        // Reading through this link never reaches an end of file.
        return ::symlink("/dev/zero", encoded.constData()) == 0;
    case Shape::folder:
        return QDir().mkpath(path);
    case Shape::oversized: {
        // Sparse: takes no room on the disk.
        QFile file(path);
        // The && stops at a failed open, so resize is only called on an opened file; the result is
        // an empty file extended to `oversize` bytes.
        return file.open(QIODevice::WriteOnly) && file.resize(oversize);
    }
    }
    // Reached only for a value outside the enum.
    return false;
}

// Opens `path` for writing if the guard is still alive after a while, which lets a reader that
// waits on a named pipe there go on, and remembers that it had to.
class StallGuard {
public:
    // The thread starts as m_thread is constructed. It is declared last, so the path, mutex,
    // condition variable and flags it uses are already initialised.
    explicit StallGuard(QString path)
        : m_path(std::move(path)), m_thread([this] {
              std::unique_lock lock(m_mutex);
              // With the predicate, wait_for returns true as soon as the destructor has set
              // m_finished, and false after 20 seconds without it. Spurious wake-ups are absorbed
              // by the predicate.
              if (m_done.wait_for(lock, std::chrono::seconds(20), [this] { return m_finished; }))
                  return;
              // Written under the lock, which the thread holds until it returns, so stalled() sees
              // the value only after the pipe has been opened.
              m_stalled = true;
              // A non-blocking open for writing of a FIFO that has a waiting reader succeeds and
              // wakes that reader; closing at once then gives it end of file. If the open fails,
              // nothing more is done.
              const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
                  ::close(fd);
          }) {}
    // Sets m_finished under the lock before notifying, so the waiting thread cannot miss the
    // wake-up. The join therefore returns at once unless the 20 seconds have already run out.
    ~StallGuard() {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    bool stalled() const {
        const std::lock_guard lock(m_mutex);
        return m_stalled;
    }

private:
    QString m_path;
    // Mutable so that the const stalled() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    // Set only by the destructor; it ends the wait early.
    bool m_finished = false;
    // Set only when the full 20 seconds passed without the destructor.
    bool m_stalled = false;
    std::thread m_thread;
};

// What is at `path`, as much as tells one shape from another.
QString describe(const QString& path) {
    // Uses lstat rather than stat, so a link is reported as a link and its target is never opened,
    // and a pipe is named without blocking.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("pipe");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    // Anything else, including a sparse file, is told apart from other shapes by its size alone.
    return QStringLiteral("file of %1 bytes").arg(info.st_size);
}

} // namespace

// Needed so that both enums can serve as QTest data columns.
Q_DECLARE_METATYPE(StateFile)
Q_DECLARE_METATYPE(Shape)

class HostileFilesTest : public QObject {
    Q_OBJECT

private:
    static void addHandMadeDataRows() {
        QTest::newRow("nested arrays, 100 000 deep") << repeated("[", 100000);
        QTest::newRow("nested objects, 100 000 deep") << repeated("{\"a\":", 100000);
        // The nested array is balanced and sits under a member other than items and schema. The
        // text is therefore well-formed JSON whose depth still has to be got through.
        QTest::newRow("deep value inside an ignored member")
            << "{\"items\":[],\"schema\":1,\"x\":" + repeated("[", 50000) + repeated("]", 50000) +
                   "}";
        // The length 24 is given explicitly so that the embedded NUL and the bytes after it are
        // kept; the const char* constructor alone would stop at the NUL.
        QTest::newRow("NUL bytes") << QByteArray("{\"items\":[],\0\"schema\":1}", 24);
        QTest::newRow("invalid UTF-8 in a note") << withNote("\"\xff\xfe\xc0\x80\"");
        QTest::newRow("overlong UTF-8") << withNote("\"\xe0\x80\xaf\"");
        QTest::newRow("lone surrogate escapes") << withNote(R"("\ud800 \udc00 \ud83d\u0041")");
        QTest::newRow("escaped NUL") << withNote(R"("a\u0000b")");
        QTest::newRow("byte order mark") << "\xef\xbb\xbf" + withNote("\"\"");
        // 1e400 overflows a double, 9223372036854775808 is one past the largest qint64, and
        // 1.0000000000000002 is the next double above 1. The schema check thus meets infinity, an
        // integer out of range, and a value close to but not exactly 1.
        QTest::newRow("schema 1e400") << QByteArray(R"({"items":[],"schema":1e400})");
        QTest::newRow("schema 2^63") << QByteArray(R"({"items":[],"schema":9223372036854775808})");
        QTest::newRow("schema 1.0000000000000002")
            << QByteArray(R"({"items":[],"schema":1.0000000000000002})");
        QTest::newRow("timestamp 1e400")
            << withNote("\"\"").replace("\"createdAt\":0", "\"createdAt\":1e400");
        QTest::newRow("timestamp -1e308")
            << withNote("\"\"").replace("\"createdAt\":0", "\"createdAt\":-1e308");
        // Inserts a day member right after createdAt, with a year of 2^40 = 1 099 511 627 776.
        QTest::newRow("day year 2^40") << withNote("\"\"").replace(
            "\"createdAt\":0", "\"createdAt\":0,\"day\":{\"day\":1,\"month\":1,"
                               "\"year\":1099511627776}");
        // 999 999 copies of "{}," plus a final "{}" make exactly one million empty objects.
        QTest::newRow("a million empty items")
            << "{\"schema\":1,\"items\":[" + repeated("{},", 999999) + "{}]}";
        // 4 << 20 gives 4 194 304 bytes of x as the title.
        QTest::newRow("a four-megabyte title") << withNote("\"\"").replace(
            "\"title\":\"t\"", "\"title\":\"" + QByteArray(4 << 20, 'x') + "\"");
        // Places schema 2 before schema 1 and adds an empty items member after the first items.
        // Which duplicate wins decides what loads.
        QTest::newRow("members twice")
            << withNote("\"\"").replace("\"schema\":1", "\"schema\":2,\"schema\":1,\"items\":[]");
    }

private Q_SLOTS:
    void dataFileAtStartUp_data() {
        QTest::addColumn<QByteArray>("bytes");
        addFileRows(QStringLiteral("document_loader"));
        addHandMadeDataRows();
    }

    // Stores the bytes as the data file, starts AppState on them, and checks either the refusal
    // path or the round trip, depending on canWrite().
    void dataFileAtStartUp() {
        QFETCH(QByteArray, bytes);
        StateFixture fixture;
        fixture.storeBytes(bytes);

        AppState state(fixture.services());
        if (!state.canWrite()) {
            // A refusal must begin with the load-failure sentence and a line break, and then carry
            // some detail beyond it, as the size check requires.
            const QString sentence = StateMessages::loadFailed() + QLatin1Char('\n');
            QVERIFY(state.error());
            QVERIFY2(state.error()->startsWith(sentence), qPrintable(*state.error()));
            QVERIFY(state.error()->size() > sentence.size());
            QVERIFY(state.items().isEmpty());
            // A refused state must also refuse writes, and the file must still hold the exact
            // bytes: not a rewrite, and not an empty document.
            QVERIFY(!state.save(makeItem(ItemKind::task, QStringLiteral("不会写入"))));
            QCOMPARE(fixture.fileBytes(), bytes);
            return;
        }

        // Loaded: the next change writes every other item back as it was read.
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        // Copied before the save, because the save replaces the state's document.
        const DayDocument loaded = state.document();
        const DayItem added = makeItem(ItemKind::task, QStringLiteral("新的一件"));
        QVERIFY2(state.save(added), qPrintable(state.error().value_or(QString())));
        // Without this wait, the second AppState could read the file before the new item has been
        // written.
        state.waitForWrites();
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        AppState again(fixture.services());
        QVERIFY2(again.canWrite(), qPrintable(again.error().value_or(QString())));
        // The loaded items must come back in order and unchanged, with the new item last. For
        // example, a file of 3 items reads back as 4, and the first 3 equal those loaded.
        QCOMPARE(again.items().size(), loaded.items.size() + 1);
        QCOMPARE(again.items().mid(0, loaded.items.size()), loaded.items);
        QCOMPARE(again.items().last().id, added.id);
    }

    void notificationFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        addFileRows(QStringLiteral("notification_file"));
        QTest::newRow("nested arrays, 100 000 deep") << repeated("[", 100000);
        QTest::newRow("empty") << QByteArray();
        // Mutations of the corpus file missed.json. Each replace() relies on its exact spacing,
        // such as "year" : 2025; if a replace() finds nothing, the row repeats the corpus row.
        QTest::newRow("year 2^50 in a trigger")
            << readFile(fuzzDir + QStringLiteral("/corpus/notification_file/missed.json"))
                   .replace("\"year\" : 2025", "\"year\" : 1125899906842624");
        // Hour 24 is one past the last hour of a day.
        QTest::newRow("hour 24") << readFile(fuzzDir + QStringLiteral(
                                                           "/corpus/notification_file/missed.json"))
                                        .replace("\"hour\" : 9", "\"hour\" : 24");
        // Adds a member x as the first member of userInfo, holding 10 000 levels of balanced
        // brackets.
        QTest::newRow("user info nested 10 000 deep")
            << readFile(fuzzDir + QStringLiteral("/corpus/notification_file/missed.json"))
                   .replace("\"userInfo\" : {", "\"userInfo\" : {\"x\":" + repeated("[", 10000) +
                                                    repeated("]", 10000) + ",");
    }

    // A file that loads is written back unchanged in meaning; one that does not is moved aside
    // whole, never read as empty in place.
    void notificationFile() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir directory;
        // Only the path is taken from NotificationFile. The bytes are written to it directly, so
        // the loader meets them as they would be found on disk.
        const NotificationFile file(directory.path());
        {
            QFile out(file.path());
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Fails the row on a short write, so a row never tests fewer bytes than it holds.
            QCOMPARE(out.write(bytes), bytes.size());
        }

        const NotificationFile::Loaded loaded = file.load();
        // Refused: the file must have been moved aside byte for byte, nothing may be left at the
        // usual path, and the record returned must be the default one.
        if (loaded.setAsidePath) {
            QCOMPARE(readFile(*loaded.setAsidePath), bytes);
            QVERIFY(!QFile::exists(file.path()));
            QCOMPARE(loaded.record, NotificationRecord{});
            return;
        }
        // Accepted: the loader must agree with a direct decode of the same bytes. A save followed
        // by a load must then give the same encoded form.
        QCOMPARE(loaded.record, NotificationJson::decode(bytes).value());
        QVERIFY(file.save(loaded.record));
        const NotificationFile::Loaded again = file.load();
        QVERIFY(!again.setAsidePath);
        QCOMPARE(NotificationJson::encode(again.record), NotificationJson::encode(loaded.record));
    }

    void filesOfTheWrongKindAtStartUp_data() {
        QTest::addColumn<StateFile>("file");
        QTest::addColumn<Shape>("shape");
        const std::pair<const char*, StateFile> files[] = {
            {"data file", StateFile::data},
            {"reminder record", StateFile::reminders},
            {"preferences", StateFile::preferences}};
        const std::pair<const char*, Shape> shapes[] = {{"named pipe", Shape::pipe},
                                                        {"link to /dev/zero", Shape::linkToZero},
                                                        {"folder", Shape::folder},
                                                        {"oversized", Shape::oversized}};
        // Three files crossed with four shapes make 12 rows, named for example "data file, named
        // pipe".
        for (const auto& [fileName, file] : files)
            for (const auto& [shapeName, shape] : shapes)
                QTest::addRow("%s, %s", fileName, shapeName) << file << shape;
    }

    // Start-up neither waits on the thing nor reads it whole: it says what is wrong, in Chinese,
    // and carries on. The data file and the preferences are left exactly where they are; the
    // reminder record is moved aside, as a damaged one is, and the next write starts afresh.
    void filesOfTheWrongKindAtStartUp() {
        QFETCH(StateFile, file);
        QFETCH(Shape, shape);
        StateFixture fixture;
        fixture.store(DayDocument{.schema = 1, .items = {makeItem(ItemKind::task, "交房租")}});
        const QString stateDirectory = fixture.temporary.filePath(QStringLiteral("state"));
        const QString preferencesFile = fixture.temporary.filePath(QStringLiteral("kelmo.conf"));
        const QString path = file == StateFile::data ? fixture.dataFile()
                             : file == StateFile::reminders
                                 ? stateDirectory + QStringLiteral("/notifications.json")
                                 : preferencesFile;
        // The state folder must exist before a shape can be made in it. The stored data file is
        // removed first, because mkfifo, symlink and mkpath do not replace an existing entry.
        QVERIFY(QDir().mkpath(stateDirectory));
        if (file == StateFile::data)
            QVERIFY(QFile::remove(path));
        // (1 << 30) + 1 is 1 073 741 825 bytes, one past a gibibyte, for the data file; 80 << 20
        // is 83 886 080 bytes for the other two files.
        const qint64 oversize = file == StateFile::data ? (qint64(1) << 30) + 1 : 80 << 20;
        QVERIFY(makeShape(shape, path, oversize));
        // Taken before start-up, so the later comparisons show whether the thing at the path was
        // replaced or followed.
        const QString before = describe(path);

        // A start that waits on the pipe fails the test instead of hanging it: after a while
        // a writer comes along and lets it go.
        AppServices services = fixture.services();
        // Held by pointer so that the state outlives the guard's block.
        std::unique_ptr<AppState> state;
        {
            // Built before the services, so any open of the path during start-up falls inside the
            // guard's 20 seconds. Leaving the block ends the guard at once.
            const StallGuard guard(path);
            // The preferences store and the notification service are rebuilt on the test's own
            // paths, so start-up opens the shaped files.
            services.preferences = settingsPreferencesStore(preferencesFile);
            services.notificationCenter = std::make_shared<LocalNotificationService>(
                stateDirectory, services.clock, QDBusConnection(QString()));
            state = std::make_unique<AppState>(services);
            QVERIFY2(!guard.stalled(), "start-up waited on the file");
        }

        // Every shape of every file must be reported, with the path written in the platform's
        // separators.
        QVERIFY(state->error());
        QVERIFY2(state->error()->contains(QDir::toNativeSeparators(path)),
                 qPrintable(*state->error()));
        // Only a bad data file stops writing and leaves no items; with either of the other two,
        // the stored item still loads.
        if (file == StateFile::data) {
            QVERIFY(!state->canWrite());
            QVERIFY(state->items().isEmpty());
        } else {
            QVERIFY(state->canWrite());
            QCOMPARE(state->items().size(), 1);
        }
        // Whatever its shape, the reminder record is moved as it is. The aside path must describe
        // the same thing, for example still a pipe, and nothing may remain at the old path.
        if (file == StateFile::reminders) {
            const auto* service =
                static_cast<LocalNotificationService*>(services.notificationCenter.get());
            QVERIFY(service->setAsidePath());
            QCOMPARE(describe(*service->setAsidePath()), before);
            QCOMPARE(describe(path), QStringLiteral("nothing"));
        } else {
            QCOMPARE(describe(path), before);
        }
        if (file == StateFile::preferences) {
            // The choice holds for this run and is not written over the thing.
            state->setAppearance(AppearanceChoice::dark);
            QCOMPARE(services.preferences->string(QStringLiteral("appearance")),
                     QStringLiteral("dark"));
            QCOMPARE(describe(path), before);
        }
    }
};

QTEST_GUILESS_MAIN(HostileFilesTest)
#include "tst_hostile_files.moc"
