// Two processes never both write one data folder. The other process is this same executable
// started again with KELMO_LOCK_HOLDER set: it saves into the folder (taking it as any writer
// does) and holds it until its standard input closes or it is killed.
#include "storage/DataFolderLock.h"
#include "storage/LocalRepository.h"
#include "support/StorageFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace kelmo;
using testing::readFile;
using testing::validItem;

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
        m_dir = m_root.filePath(QString::fromLatin1(QTest::currentTestFunction()));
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
