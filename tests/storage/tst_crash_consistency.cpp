// A writer process saves documents of growing size one after another and is killed with
// SIGKILL at a random moment, over and over. After every kill the data file must load and be
// exactly the document of the last save the writer reported or of the one it was making.
//
// The writer is this same executable started again with KELMO_CRASH_WRITER set. The number of
// kills comes from KELMO_CRASH_KILLS (default 240); scripts/crash-long.sh asks for more. The
// moments of the kills are drawn from a seed that each run prints; KELMO_CRASH_SEED gives it
// back to draw the same moments again.
#include "storage/DocumentCodec.h"
#include "storage/LocalRepository.h"
#include "support/FileInspection.h"
#include "support/StorageFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>

using namespace kelmo;
using testing::entries;

namespace {

constexpr char writerVariable[] = "KELMO_CRASH_WRITER";
constexpr char firstGenerationVariable[] = "KELMO_CRASH_FIRST";

// Generation 0 is "no file yet"; generation g > 0 is a document whose size climbs from a few
// items to about 1.5 MB of text and starts again, different from its neighbours in every item.
DayDocument generation(qint64 number) {
    if (number == 0)
        return DayDocument{};
    const int count = 10 + int(number % 24) * 90;
    return testing::variedDocument(count, quint32(number));
}

// The writer: saves generation after generation into the directory and reports each one on
// standard output once its save has returned.
int runWriter() {
    const QString directory = qEnvironmentVariable(writerVariable);
    const qint64 first = qEnvironmentVariableIntValue(firstGenerationVariable);
    const LocalRepository repository(directory);
    std::printf("ready\n");
    std::fflush(stdout);
    for (qint64 number = first;; ++number) {
        if (const auto saved = repository.save(generation(number)); !saved) {
            std::printf("failed %s\n", qPrintable(saved.error().errorDescription()));
            std::fflush(stdout);
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(number));
        std::fflush(stdout);
    }
}

struct Round {
    qint64 lastReported = -1;
    QString failure;
};

} // namespace

class TestCrashConsistency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesOldOrNewDocument_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<int>("share");
        QTest::newRow("plain file") << false << 2;
        QTest::newRow("symbolic link to a file in another folder") << true << 1;
    }

    void killedWriterLeavesOldOrNewDocument() {
        QFETCH(bool, throughLink);
        QFETCH(int, share);
        const int totalKills = qEnvironmentVariableIsSet("KELMO_CRASH_KILLS")
                                   ? qEnvironmentVariableIntValue("KELMO_CRASH_KILLS")
                                   : 240;
        const int kills = std::max(1, totalKills * share / 3);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString directory = root.filePath(QStringLiteral("data"));
        const QString targetDirectory = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(directory));
        QVERIFY(QDir().mkpath(targetDirectory));
        const QString dataPath = QDir(directory).filePath(QStringLiteral("data.json"));
        if (throughLink) {
            QVERIFY(QFile::link(QStringLiteral("../elsewhere/real.json"), dataPath));
            testing::writeFile(QDir(targetDirectory).filePath(QStringLiteral("real.json")),
                               DocumentCodec::encode(DayDocument{}));
        }
        const QString fileDirectory = throughLink ? targetDirectory : directory;
        const QString fileName =
            throughLink ? QStringLiteral("real.json") : QStringLiteral("data.json");

        const quint32 seed = qEnvironmentVariableIsSet("KELMO_CRASH_SEED")
                                 ? quint32(qEnvironmentVariable("KELMO_CRASH_SEED").toUInt())
                                 : QRandomGenerator::global()->generate();
        qInfo("kill moments drawn from KELMO_CRASH_SEED=%u", seed);
        QRandomGenerator random(seed);
        const LocalRepository repository(directory);
        qint64 onDisk = 0;
        int completedSaves = 0;
        int killedMidSave = 0;
        QStringList seenLeftovers;
        const QRegularExpression leftoverShape(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(fileName) + QStringLiteral("\\.[A-Za-z]{6}")));
        for (int kill = 0; kill < kills; ++kill) {
            QProcess writer;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(writerVariable, directory);
            environment.insert(firstGenerationVariable, QString::number(onDisk + 1));
            writer.setProcessEnvironment(environment);
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            while (!writer.canReadLine() && writer.state() == QProcess::Running)
                writer.waitForReadyRead(1000);
            QVERIFY2(writer.readLine().trimmed() == "ready", "the writer did not start");

            // Long enough for a few saves, short enough that most kills land inside one.
            QThread::usleep(random.bounded(60'000u));
            writer.kill();
            QVERIFY(writer.waitForFinished(10'000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            qint64 lastReported = onDisk;
            for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
                if (line.isEmpty())
                    continue;
                QVERIFY2(!line.startsWith("failed"), line.constData());
                bool ok = false;
                const qint64 number = line.toLongLong(&ok);
                QVERIFY2(ok, line.constData());
                lastReported = number;
            }
            completedSaves += int(lastReported - onDisk);

            const auto loaded = repository.load();
            QVERIFY2(loaded, qPrintable(QStringLiteral("after kill %1: %2")
                                            .arg(kill)
                                            .arg(loaded.error().errorDescription())));
            if (*loaded == generation(lastReported)) {
                onDisk = lastReported;
            } else if (*loaded == generation(lastReported + 1)) {
                // The kill came after the rename but before the writer could report it.
                onDisk = lastReported + 1;
            } else {
                QFAIL(qPrintable(QStringLiteral("after kill %1 the file holds neither "
                                                "generation %2 nor %3")
                                     .arg(kill)
                                     .arg(lastReported)
                                     .arg(lastReported + 1)));
            }
            if (onDisk == lastReported)
                ++killedMidSave;

            // Before the first completed save there is no file at all. A kill between
            // QSaveFile's naming of its finished temporary file and its rename leaves that
            // name behind ("data.json.AbCdEf", six random letters). It is not removed: a name of
            // that shape may as well be the user's own file. It must hold a whole document.
            QStringList leftovers = entries(fileDirectory);
            QCOMPARE(leftovers.removeAll(fileName), onDisk == 0 && !throughLink ? 0 : 1);
            for (const QString& name : std::as_const(leftovers)) {
                QVERIFY2(leftoverShape.match(name).hasMatch(), qPrintable(name));
                if (seenLeftovers.contains(name))
                    continue;
                seenLeftovers << name;
                const auto whole =
                    DocumentCodec::decode(testing::readFile(QDir(fileDirectory).filePath(name)));
                QVERIFY2(whole && LocalRepository::validate(*whole), qPrintable(name));
            }
            if (throughLink) {
                QVERIFY(QFileInfo(dataPath).isSymLink());
                QCOMPARE(entries(directory), QStringList{QStringLiteral("data.json")});
            }
        }
        qInfo("%d kills, %d saves completed between them, %d kills left the older document, "
              "%lld left QSaveFile's temporary file behind",
              kills, completedSaves, killedMidSave, static_cast<long long>(seenLeftovers.size()));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(writerVariable))
        return runWriter();
    QCoreApplication application(argc, argv);
    TestCrashConsistency test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_consistency.moc"
