// Two processes never both write one data folder. The other process is this same executable
// started again with KELMO_LOCK_HOLDER set: it saves into the folder (taking it as any writer
// does) and holds it until its standard input closes or it is killed.
#include "storage/DataFolderLock.h"
#include "storage/LocalRepository.h"
#include "support/FileInspection.h"
#include "support/StorageFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelmo;
using testing::modeOf;
using testing::readFile;
using testing::validItem;
using testing::writeFile;

namespace {

constexpr char holderVariable[] = "KELMO_LOCK_HOLDER";

const char* stateName(DataFolderLock::State state) {
    switch (state) {
    case DataFolderLock::State::owned:
        return "owned";
    case DataFolderLock::State::missing:
        return "missing";
    case DataFolderLock::State::busy:
        return "busy";
    case DataFolderLock::State::unsupported:
        return "unsupported";
    case DataFolderLock::State::unsafe:
        return "unsafe";
    case DataFolderLock::State::foreign:
        return "foreign";
    }
    return "?";
}

// The other process: saves one document into the folder, reports, and holds on.
int runHolder() {
    const QString folder = qEnvironmentVariable(holderVariable);
    const LocalRepository repository(folder);
    const auto saved = repository.save(DayDocument{.schema = 1, .items = {validItem("别人的")}});
    DataFolderLock lock(folder);
    std::printf("%s %s\n", saved ? "saved" : "refused", stateName(lock.take()));
    std::fflush(stdout);
    char line[16];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}

class Holder {
public:
    explicit Holder(const QString& folder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(holderVariable, folder);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {});
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(1000);
        m_report = m_process.readLine().trimmed();
    }
    ~Holder() { kill(); }
    const QByteArray& report() const { return m_report; }
    void kill() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10'000);
    }

private:
    QProcess m_process;
    QByteArray m_report;
};

const QString refusal = QStringLiteral("另一个栖页正在使用这个数据文件夹");

// Any account but this one, for what another account does.
constexpr char strangerId[] = "65534";

// Runs `command` as another account (root only); gives its exit code, or -1.
int runAsStranger(const QStringList& command, QByteArray* said = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=") + strangerId,
                                                         QStringLiteral("--regid=") + strangerId,
                                                         QStringLiteral("--clear-groups")} +
                                                 command);
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (said)
        *said = process.readAll();
    return process.exitCode();
}

bool chownToStranger(const QString& path) {
    return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

} // namespace

class DataFolderLockTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_dir;
    QString dataPath() const { return m_dir + QStringLiteral("/data.json"); }

private Q_SLOTS:
    void init() {
        QVERIFY(m_root.isValid());
        m_dir = m_root.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                                QString::fromUtf8(QTest::currentDataTag()));
    }

    // Also the lock of a process that was killed: nothing is left behind that blocks.
    void aFolderAnotherProcessHoldsIsNotWritten() {
        QVERIFY(LocalRepository(m_dir).save(DayDocument{.schema = 1, .items = {validItem()}}));
        Holder holder(m_dir);
        QCOMPARE(holder.report(), QByteArray("saved owned"));
        const QByteArray theirs = readFile(dataPath());

        const LocalRepository mine(m_dir);
        QCOMPARE(DataFolderLock(m_dir).take(), DataFolderLock::State::busy);
        const auto saved = mine.save(DayDocument{.schema = 1, .items = {validItem("我的")}});
        QVERIFY(!saved);
        QVERIFY2(saved.error().errorDescription().endsWith(refusal),
                 qPrintable(saved.error().errorDescription()));
        QCOMPARE(readFile(dataPath()), theirs);
        QCOMPARE(mine.load().value().items.first().title, QStringLiteral("别人的"));

        holder.kill();
        QVERIFY(mine.save(DayDocument{.schema = 1, .items = {validItem("我的")}}));
        QCOMPARE(mine.load().value().items.first().title, QStringLiteral("我的"));
    }

    // A folder that did not exist when both started is the first creator's.
    void aFolderCreatedMeanwhileBelongsToItsCreator() {
        const LocalRepository mine(m_dir + QStringLiteral("/deeper"));
        DataFolderLock early(m_dir + QStringLiteral("/deeper"));
        QCOMPARE(early.take(), DataFolderLock::State::missing);
        QVERIFY(!QFileInfo::exists(m_dir));

        Holder holder(m_dir + QStringLiteral("/deeper"));
        QCOMPARE(holder.report(), QByteArray("saved owned"));
        const auto saved = mine.save(DayDocument{.schema = 1, .items = {validItem("我的")}});
        QVERIFY(!saved);
        QVERIFY(saved.error().errorDescription().endsWith(refusal));
        QCOMPARE(early.take(), DataFolderLock::State::busy);
        QCOMPARE(mine.load().value().items.first().title, QStringLiteral("别人的"));
    }

    // Every holder in one process shares the lock, and it goes when the last one does.
    void holdersInOneProcessShareTheLock() {
        {
            const LocalRepository first(m_dir);
            const LocalRepository second(m_dir);
            QVERIFY(first.save(DayDocument{.schema = 1, .items = {validItem("一")}}));
            QVERIFY(second.save(DayDocument{.schema = 1, .items = {validItem("二")}}));
            QCOMPARE(DataFolderLock(m_dir).take(), DataFolderLock::State::owned);
            Holder holder(m_dir);
            QCOMPARE(holder.report(), QByteArray("refused busy"));
        }
        Holder holder(m_dir);
        QCOMPARE(holder.report(), QByteArray("saved owned"));
    }

    // A folder moved away and made anew while it was held is another folder: it is taken
    // afresh, and not written when someone else has it.
    void aReplacedFolderIsTakenAfresh() {
        const LocalRepository mine(m_dir);
        QVERIFY(mine.save(DayDocument{.schema = 1, .items = {validItem("旧的")}}));
        QVERIFY(QDir().rename(m_dir, m_dir + QStringLiteral(".old")));
        QVERIFY(QDir().mkpath(m_dir));

        Holder holder(m_dir);
        QCOMPARE(holder.report(), QByteArray("saved owned"));
        QVERIFY(!mine.save(DayDocument{.schema = 1, .items = {validItem("我的")}}));
        QCOMPARE(mine.load().value().items.first().title, QStringLiteral("别人的"));
        // The old one is let go.
        QCOMPARE(DataFolderLock(m_dir + QStringLiteral(".old")).take(),
                 DataFolderLock::State::owned);
    }

    // The lock is a file only the user can open, whatever the umask: another account that may
    // read the folder (the usual 0755 of a synced one) can neither hold the folder nor the file.
    void anotherAccountCannotHoldTheFolder() {
        if (::geteuid() != 0)
            QSKIP("acting as another account needs root");
        QVERIFY(QDir().mkpath(m_dir));
        for (const QString& folder : {m_root.path(), m_dir})
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        QProcess folderHolder;
        folderHolder.start(QStringLiteral("setpriv"),
                           {QStringLiteral("--reuid=") + strangerId,
                            QStringLiteral("--regid=") + strangerId,
                            QStringLiteral("--clear-groups"), QStringLiteral("flock"),
                            QStringLiteral("--nonblock"), m_dir, QStringLiteral("sh"),
                            QStringLiteral("-c"), QStringLiteral("echo held; exec cat")});
        QVERIFY(folderHolder.waitForStarted(10'000));
        QVERIFY(folderHolder.waitForReadyRead(30'000));
        QCOMPARE(folderHolder.readLine().trimmed(), QByteArray("held"));

        const mode_t saved = ::umask(0);
        DataFolderLock lock(m_dir);
        const DataFolderLock::State taken = lock.take();
        ::umask(saved);
        QCOMPARE(taken, DataFolderLock::State::owned);
        QCOMPARE(modeOf(lock.lockPath()), mode_t(0600));
        QVERIFY(LocalRepository(m_dir).save(DayDocument{.schema = 1, .items = {validItem()}}));
        QByteArray said;
        QVERIFY(runAsStranger({QStringLiteral("flock"), QStringLiteral("--nonblock"),
                               lock.lockPath(), QStringLiteral("true")},
                              &said) > 0);
        QVERIFY2(said.contains("Permission denied"), said.constData());
        folderHolder.closeWriteChannel();
        QVERIFY(folderHolder.waitForFinished(30'000));
    }

    // Each reason a folder cannot be held is said as what it is, never as another 栖页.
    void eachFailureSaysWhatItIs_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("said");
        QTest::newRow("a link in place of the lock file") << "link"
                                                          << "foreign"
                                                          << "是一个符号链接";
        QTest::newRow("a folder in place of the lock file") << "folder"
                                                            << "foreign"
                                                            << "不是你的普通文件";
        QTest::newRow("another account's lock file") << "stranger's file"
                                                     << "foreign"
                                                     << "不是你的普通文件";
        QTest::newRow("a folder others may write") << "open folder"
                                                   << "unsafe"
                                                   << "chmod go-w";
        QTest::newRow("another account's folder") << "stranger's folder"
                                                  << "unsafe"
                                                  << "属于另一个帐户";
    }
    void eachFailureSaysWhatItIs() {
        QFETCH(QString, shape);
        QFETCH(QString, state);
        QFETCH(QString, said);
        if (shape.startsWith(QLatin1String("stranger")) && ::geteuid() != 0)
            QSKIP("making files of another account needs root");
        QVERIFY(LocalRepository(m_dir).save(DayDocument{.schema = 1, .items = {validItem()}}));
        const QByteArray before = readFile(dataPath());
        DataFolderLock lock(m_dir);
        const QString lockPath = lock.lockPath();
        QFile::remove(lockPath);
        if (shape == QLatin1String("link")) {
            QVERIFY(QFile::link(m_root.filePath(QStringLiteral("elsewhere")), lockPath));
        } else if (shape == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(lockPath));
        } else if (shape == QLatin1String("stranger's file")) {
            writeFile(lockPath, {});
            QVERIFY(chownToStranger(lockPath));
        } else if (shape == QLatin1String("open folder")) {
            QCOMPARE(::chmod(QFile::encodeName(m_dir).constData(), 0777), 0);
        } else {
            QVERIFY(chownToStranger(m_dir));
        }
        QCOMPARE(stateName(lock.take()), qPrintable(state));
        QVERIFY2(lock.problem().contains(said), qPrintable(lock.problem()));
        const auto saved = LocalRepository(m_dir).save(DayDocument{.schema = 1, .items = {}});
        QVERIFY(!saved);
        const QString description = saved.error().errorDescription();
        QVERIFY2(description.contains(said) && !description.contains(refusal),
                 qPrintable(description));
        QCOMPARE(readFile(dataPath()), before);
        // Nothing followed the link.
        QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("elsewhere"))));
    }

    // A sync tool that mirrors a removal from another machine takes the lock file away: the
    // holder sees that its lock no longer guards anything, and a later start's lock on the new
    // file keeps it from writing.
    void aRemovedLockFileIsTakenAfresh() {
        const LocalRepository mine(m_dir);
        QVERIFY(mine.save(DayDocument{.schema = 1, .items = {validItem("我的")}}));
        QVERIFY(QFile::remove(DataFolderLock(m_dir).lockPath()));
        Holder holder(m_dir);
        QCOMPARE(holder.report(), QByteArray("saved owned"));
        const auto saved = mine.save(DayDocument{.schema = 1, .items = {validItem("又是我的")}});
        QVERIFY(!saved);
        QVERIFY(saved.error().errorDescription().endsWith(refusal));
        QCOMPARE(mine.load().value().items.first().title, QStringLiteral("别人的"));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(holderVariable))
        return runHolder();
    QCoreApplication application(argc, argv);
    DataFolderLockTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_data_folder_lock.moc"
