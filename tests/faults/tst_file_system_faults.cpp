// Faults of the file system met through the real application state: a full disk, a folder
// mounted read-only, a folder where the data file should be, a data file that is a symbolic
// link and a data file with its own permission bits. Every failed change must say so with the
// operation's sentence and leave both the file and the in-memory document as they were.
//
// Disks are small tmpfs mounts in a mount namespace of this process's own, so the test needs
// root (or CAP_SYS_ADMIN); without it the mount cases are skipped and say why.
#include "state/AppState.h"
#include "state/StateMessages.h"
#include "storage/DocumentCodec.h"
#include "support/FileInspection.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/StorageFixtures.h"
#include "support/TestServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace kelmo;
using namespace kelmo::test;
using testing::entries;
using testing::modeOf;

namespace {

constexpr char quitterVariable[] = "KELMO_FULL_DISK_QUITTER";
constexpr char quitterStateVariable[] = "KELMO_FULL_DISK_QUITTER_STATE";

// Why mounts are not possible here, or empty when they are.
QString g_mountProblem;

void enterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        g_mountProblem = QStringLiteral("unshare(CLONE_NEWNS) is not permitted: ") +
                         QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Without this, mounts made here would show up in the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_mountProblem = QStringLiteral("cannot make the mount namespace private: ") +
                         QString::fromLocal8Bit(std::strerror(errno));
    }
}

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool mountTmpfs(const QString& path, const QByteArray& options) {
    return QDir().mkpath(path) && ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0,
                                          options.constData()) == 0;
}

bool remountTmpfs(const QString& path, bool readOnly) {
    return ::mount(nullptr, QFile::encodeName(path).constData(), nullptr,
                   MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
}

// Writes until the disk refuses, so that not one more block is free.
bool fillDisk(const QString& path) {
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
    return true;
}

// Three items with long notes: about 12 KB of file, a fifth of the small disks below.
DayDocument sizeableDocument() {
    DayDocument document;
    document.items << makeItem(ItemKind::task, QStringLiteral("交房租"), Day(2025, 3, 12))
                   << makeItem(ItemKind::birthday, QStringLiteral("妈妈生日"), Day(1960, 5, 1))
                   << makeItem(ItemKind::anniversary, QStringLiteral("结婚纪念日"),
                               Day(2015, 10, 1));
    for (DayItem& item : document.items)
        item.note = QString(1300, QChar(u'记'));
    return document;
}

// A small tmpfs at `path` for the life of the object, so that it is gone before the
// temporary folder that holds it is removed, also when a test fails half-way.
class ScopedDisk {
public:
    explicit ScopedDisk(QString path) : m_path(std::move(path)) {
        m_mounted = mountTmpfs(m_path, "size=64k,mode=0755");
        if (!m_mounted)
            m_problem = errnoText();
    }
    ~ScopedDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    ScopedDisk(const ScopedDisk&) = delete;
    ScopedDisk& operator=(const ScopedDisk&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& problem() const { return m_problem; }

private:
    QString m_path;
    bool m_mounted = false;
    QString m_problem;
};

enum class Fault { fullDisk, readOnlyDisk };
enum class Operation { save, remove, toggleImportant, toggleCompleted };

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Operation)

class FileSystemFaultsTest : public QObject {
    Q_OBJECT

private:
    void requireMounts() {
        if (!g_mountProblem.isEmpty())
            QSKIP(qPrintable(g_mountProblem));
    }

    static void expectUnchanged(const AppState& state, const StateFixture& fixture,
                                const DayDocument& document, const QByteArray& bytes) {
        QCOMPARE(state.document(), document);
        QCOMPARE(fixture.fileBytes(), bytes);
        QCOMPARE(entries(fixture.dataDirectory), QStringList{QStringLiteral("data.json")});
    }

    // Runs `operation` on the first item and waits for its write.
    static void run(AppState& state, Operation operation) {
        const DayItem first = state.items().first();
        switch (operation) {
        case Operation::save: {
            DayItem changed = first;
            changed.note += QStringLiteral("再加一行");
            state.save(changed);
            break;
        }
        case Operation::remove:
            state.remove(first);
            break;
        case Operation::toggleImportant:
            state.toggleImportant(first);
            break;
        case Operation::toggleCompleted:
            state.toggleCompleted(first);
            break;
        }
        state.waitForWrites();
    }

private Q_SLOTS:
    void failedWritesKeepFileAndDocument_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Operation>("operation");
        const std::pair<const char*, Fault> faults[] = {{"full disk", Fault::fullDisk},
                                                        {"read-only disk", Fault::readOnlyDisk}};
        const std::pair<const char*, Operation> operations[] = {
            {"save", Operation::save},
            {"remove", Operation::remove},
            {"toggleImportant", Operation::toggleImportant},
            {"toggleCompleted", Operation::toggleCompleted}};
        for (const auto& [faultName, fault] : faults)
            for (const auto& [operationName, operation] : operations)
                QTest::addRow("%s, %s", faultName, operationName) << fault << operation;
    }

    void failedWritesKeepFileAndDocument() {
        requireMounts();
        QFETCH(Fault, fault);
        QFETCH(Operation, operation);
        StateFixture fixture;
        const ScopedDisk disk(fixture.dataDirectory);
        QVERIFY2(disk.mounted(), qPrintable(disk.problem()));
        const DayDocument document = sizeableDocument();
        fixture.store(document);
        const QByteArray bytes = fixture.fileBytes();

        AppState state(fixture.services());
        QVERIFY(state.canWrite());
        QVERIFY(!state.error());
        QCOMPARE(state.document(), document);

        const QString filler = QDir(fixture.dataDirectory).filePath(QStringLiteral("filler"));
        if (fault == Fault::fullDisk)
            QVERIFY(fillDisk(filler));
        else
            QVERIFY2(remountTmpfs(fixture.dataDirectory, true), qPrintable(errnoText()));

        run(state, operation);

        const QString sentence = operation == Operation::remove ? StateMessages::removeFailed()
                                                                : StateMessages::saveFailed();
        QVERIFY(state.error());
        QVERIFY2(state.error()->startsWith(sentence + QLatin1Char('\n')),
                 qPrintable(*state.error()));
        QVERIFY2(state.error()->size() > sentence.size() + 1, "the reason is missing");
        QVERIFY2(!state.feedback(), qPrintable(state.feedback().value_or(QString())));
        if (fault == Fault::fullDisk)
            QVERIFY(QFile::remove(filler));
        expectUnchanged(state, fixture, document, bytes);

        // Once the disk has room again, or can be written again, the same change goes through.
        if (fault == Fault::readOnlyDisk)
            QVERIFY2(remountTmpfs(fixture.dataDirectory, false), qPrintable(errnoText()));
        state.setError(std::nullopt);
        run(state, operation);
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        QVERIFY(state.document() != document);
        QCOMPARE(LocalRepository(fixture.dataDirectory).load().value(), state.document());
    }

    void startUpOnFaultyDisks_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("withFile");
        QTest::newRow("full disk with a data file") << Fault::fullDisk << true;
        QTest::newRow("full disk without a data file") << Fault::fullDisk << false;
        QTest::newRow("read-only disk with a data file") << Fault::readOnlyDisk << true;
        QTest::newRow("read-only disk without a data file") << Fault::readOnlyDisk << false;
    }

    // Reading needs neither room nor write access: start-up loads as usual, and only the first
    // change fails, with its own message.
    void startUpOnFaultyDisks() {
        requireMounts();
        QFETCH(Fault, fault);
        QFETCH(bool, withFile);
        StateFixture fixture;
        const ScopedDisk disk(fixture.dataDirectory);
        QVERIFY2(disk.mounted(), qPrintable(disk.problem()));
        const DayDocument document = withFile ? sizeableDocument() : DayDocument{};
        if (withFile)
            fixture.store(document);
        const QByteArray bytes = fixture.fileBytes();
        if (fault == Fault::fullDisk)
            QVERIFY(fillDisk(QDir(fixture.dataDirectory).filePath(QStringLiteral("filler"))));
        else
            QVERIFY2(remountTmpfs(fixture.dataDirectory, true), qPrintable(errnoText()));

        AppState state(fixture.services());
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        QVERIFY(state.canWrite());
        QCOMPARE(state.document(), document);

        // Taken at once; the write behind it fails and takes it back.
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("新的一件小事"))));
        state.waitForWrites();
        QVERIFY(state.error() &&
                state.error()->startsWith(StateMessages::saveFailed() + QLatin1Char('\n')));
        QCOMPARE(state.document(), document);
        QCOMPARE(fixture.fileBytes(), bytes);
        QCOMPARE(QFileInfo::exists(fixture.dataFile()), withFile);
    }

    // A change the full disk did not take is never lost by ending: the state keeps it in a
    // private recovery copy in the state folder when asked, and a process that quits does so by
    // itself (and says where on standard error). The next start names the copy, once, and
    // leaves the data file as it is.
    void unwrittenChangeIsKeptForTheNextStart_data() {
        QTest::addColumn<bool>("quitProcess");
        QTest::newRow("kept by the state") << false;
        QTest::newRow("kept as the process quits") << true;
    }
    void unwrittenChangeIsKeptForTheNextStart() {
        requireMounts();
        QFETCH(bool, quitProcess);
        StateFixture fixture;
        const ScopedDisk disk(fixture.dataDirectory);
        QVERIFY2(disk.mounted(), qPrintable(disk.problem()));
        const DayDocument document = sizeableDocument();
        fixture.store(document);
        const QByteArray bytes = fixture.fileBytes();
        const QString filler = QDir(fixture.dataDirectory).filePath(QStringLiteral("filler"));
        QVERIFY(fillDisk(filler));
        // Whatever the umask, the copy and its folder are the user's alone.
        const mode_t umaskBefore = ::umask(0);
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });

        QString copy;
        if (quitProcess) {
            QProcess quitter;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(quitterVariable), fixture.dataDirectory);
            environment.insert(QString::fromLatin1(quitterStateVariable), fixture.stateDirectory());
            quitter.setProcessEnvironment(environment);
            quitter.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY2(quitter.waitForStarted(), qPrintable(quitter.errorString()));
            QVERIFY(quitter.waitForFinished(30000));
            QCOMPARE(quitter.exitStatus(), QProcess::NormalExit);
            QCOMPARE(quitter.exitCode(), 0);
            const QString said = QString::fromUtf8(quitter.readAllStandardError());
            const QStringList copies =
                QDir(fixture.stateDirectory())
                    .entryList({QStringLiteral("unsaved-changes-*.json")}, QDir::Files);
            QCOMPARE(copies.size(), 1);
            copy = QDir(fixture.stateDirectory()).filePath(copies.first());
            QVERIFY2(said.contains(StateMessages::recoveryCopyWritten(copy)), qPrintable(said));
        } else {
            AppState state(fixture.services());
            QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("交水费"))));
            state.waitForWrites();
            QVERIFY(state.hasUnwrittenChanges());
            QCOMPARE(state.unwrittenChangesSummary(), QStringLiteral("“交水费”"));
            QVERIFY2(state.unwrittenReason().contains(QStringLiteral("磁盘空间不足")),
                     qPrintable(state.unwrittenReason()));
            const auto kept = state.keepUnwrittenChanges();
            QVERIFY2(kept, qPrintable(kept.error()));
            QVERIFY(!state.hasUnwrittenChanges());
            copy = *kept;
        }
        QCOMPARE(fixture.fileBytes(), bytes);
        QCOMPARE(modeOf(fixture.stateDirectory()), mode_t(0700));
        QCOMPARE(modeOf(copy), mode_t(0600));
        const auto kept = DocumentCodec::decode(testing::readFile(copy));
        QVERIFY(kept);
        QCOMPARE(titles(kept->items), titles(document.items) + QStringList{"交水费"});

        QVERIFY(QFile::remove(filler));
        {
            AppState next(fixture.services());
            QCOMPARE(next.document(), document);
            QVERIFY(next.error());
            QCOMPARE(*next.error(), StateMessages::recoveryCopyKept(copy));
        }
        AppState later(fixture.services());
        QVERIFY2(!later.error(), qPrintable(later.error().value_or(QString())));
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(fixture.fileBytes(), bytes);
    }

    void unreadablePathsGiveReadOnlyStart_data() {
        QTest::addColumn<QString>("shape");
        QTest::newRow("a folder at the file's path") << QStringLiteral("folder");
        QTest::newRow("a link to a folder") << QStringLiteral("link to folder");
        QTest::newRow("a link to itself") << QStringLiteral("loop");
    }

    void unreadablePathsGiveReadOnlyStart() {
        QFETCH(QString, shape);
        StateFixture fixture;
        QVERIFY(QDir().mkpath(fixture.dataDirectory));
        if (shape == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(fixture.dataFile()));
            QVERIFY(QFile::copy(QStringLiteral(KELMO_SOURCE_DIR "/tests/storage/data/layout.json"),
                                QDir(fixture.dataFile()).filePath(QStringLiteral("inside.json"))));
        } else if (shape == QLatin1String("link to folder")) {
            QVERIFY(QDir().mkpath(fixture.dataDirectory + QStringLiteral("/real")));
            QVERIFY(QFile::link(QStringLiteral("real"), fixture.dataFile()));
        } else {
            QVERIFY(QFile::link(QStringLiteral("data.json"), fixture.dataFile()));
        }
        const QStringList before = entries(fixture.dataDirectory);

        AppState state(fixture.services());
        QVERIFY(!state.canWrite());
        QVERIFY(!state.repository());
        QVERIFY(state.error());
        const QString sentence = StateMessages::loadFailed() + QLatin1Char('\n');
        QVERIFY2(state.error()->startsWith(sentence), qPrintable(*state.error()));
        QVERIFY(state.error()->size() > sentence.size());
        QVERIFY(state.items().isEmpty());

        // Read-only: changes do nothing and say nothing, and nothing on disk moves.
        const QString error = *state.error();
        QVERIFY(!state.save(makeItem(ItemKind::task, QStringLiteral("不会写入"))));
        state.remove(makeItem(ItemKind::task, QStringLiteral("不会写入")));
        QCOMPARE(*state.error(), error);
        QCOMPARE(entries(fixture.dataDirectory), before);
        if (shape == QLatin1String("folder"))
            QCOMPARE(entries(fixture.dataFile()), QStringList{QStringLiteral("inside.json")});
        else
            QVERIFY(QFileInfo(fixture.dataFile()).isSymLink());
    }

    void dataFileBehindLinks_data() {
        QTest::addColumn<QString>("link");   // what data.json points at
        QTest::addColumn<QString>("second"); // a link in between, when not empty
        QTest::newRow("relative link") << QStringLiteral("../elsewhere/real.json") << QString();
        QTest::newRow("absolute link") << QStringLiteral("@/elsewhere/real.json") << QString();
        QTest::newRow("link to a link")
            << QStringLiteral("middle.json") << QStringLiteral("../elsewhere/real.json");
    }

    // Saving and removing write through the link; the link stays a link and the data file
    // behind it keeps its permission bits.
    void dataFileBehindLinks() {
        QFETCH(QString, link);
        QFETCH(QString, second);
        StateFixture fixture;
        const QString elsewhere = fixture.temporary.filePath(QStringLiteral("elsewhere"));
        const QString target = elsewhere + QStringLiteral("/real.json");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(fixture.dataDirectory));
        const DayDocument document = sizeableDocument();
        QVERIFY(LocalRepository(elsewhere).save(document));
        QVERIFY(QFile::rename(elsewhere + QStringLiteral("/data.json"), target));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0604), 0);
        link.replace(QLatin1Char('@'), fixture.temporary.path());
        QVERIFY(QFile::link(link, fixture.dataFile()));
        if (!second.isEmpty())
            QVERIFY(QFile::link(second, fixture.dataDirectory + QStringLiteral("/middle.json")));

        const QString linkTarget = QFile::symLinkTarget(fixture.dataFile());

        AppState state(fixture.services());
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        QCOMPARE(state.document(), document);

        DayItem changed = state.items().first();
        changed.title = QStringLiteral("交房租和水电费");
        QVERIFY(state.save(changed));
        state.remove(state.items().last());
        state.waitForWrites();
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        QCOMPARE(state.items().size(), 2);

        QVERIFY(QFileInfo(fixture.dataFile()).isSymLink());
        QCOMPARE(QFile::symLinkTarget(fixture.dataFile()), linkTarget);
        QCOMPARE(modeOf(target), mode_t(0604));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fixture.fileBytes());
        AppState again(fixture.services());
        QCOMPARE(again.document(), state.document());
        QCOMPARE(entries(elsewhere), QStringList{QStringLiteral("real.json")});
    }

    void permissionBitsAreKept_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
        // One that its group may write is not used at all (tst_other_accounts).
        QTest::newRow("0644") << 0644;
        QTest::newRow("0444, read-only for everyone") << 0444;
    }

    void permissionBitsAreKept() {
        QFETCH(int, mode);
        StateFixture fixture;
        fixture.store(sizeableDocument());
        QCOMPARE(::chmod(QFile::encodeName(fixture.dataFile()).constData(), mode_t(mode)), 0);

        AppState state(fixture.services());
        QVERIFY(state.canWrite());
        state.toggleImportant(state.items().first());
        state.remove(state.items().last());
        state.waitForWrites();
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        QCOMPARE(modeOf(fixture.dataFile()), mode_t(mode));
        QCOMPARE(LocalRepository(fixture.dataDirectory).load().value(), state.document());
    }
};

// The other process: a state on the data folder KELMO_FULL_DISK_QUITTER names takes a new item
// and the application quits in the same turn of its event loop, before the write has failed.
int runQuitter(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    AppServices services;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    services.clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2025, 3, 10), QTime(8, 0), zone), zone);
    auto environment = std::make_shared<MapEnvironment>();
    environment->variables.insert(QStringLiteral("KELMO_DATA_DIR"),
                                  qEnvironmentVariable(quitterVariable));
    services.environment = environment;
    services.preferences = std::make_shared<MemoryPreferences>();
    services.notificationCenter = std::make_shared<RecordingNotificationCenter>();
    services.stateDirectory = qEnvironmentVariable(quitterStateVariable);
    auto state = std::make_unique<AppState>(std::move(services));
    QTimer::singleShot(0, &application, [&] {
        if (!state->save(makeItem(ItemKind::task, QStringLiteral("交水费"))))
            std::exit(3);
        QCoreApplication::quit();
    });
    const int status = application.exec();
    state.reset();
    return status;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(quitterVariable))
        return runQuitter(argc, argv);
    // Before any thread exists: a process with threads cannot change its mount namespace.
    enterPrivateMountNamespace();
    QCoreApplication application(argc, argv);
    FileSystemFaultsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_system_faults.moc"
