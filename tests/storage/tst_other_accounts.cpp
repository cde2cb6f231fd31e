// A data folder or data file that another account owns, or may write to, is not the user's: it
// is neither read nor written, and the message names the fix. No data file is written that
// others may write.
#include "storage/LocalRepository.h"
#include "support/FileInspection.h"
#include "support/StorageFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelmo;
using testing::entries;
using testing::modeOf;
using testing::readFile;
using testing::validItem;
using testing::writeFile;

namespace {

// Any account but this one, for what another account does.
constexpr uid_t stranger = 65534;

const QByteArray stored = R"({"items":[],"schema":1})";

} // namespace

class OtherAccountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFolderOrFileThatIsNotTheUsersAloneIsRefused_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("strangersFolder");
        QTest::addColumn<bool>("strangersFile");
        QTest::addColumn<QString>("fix"); // empty: the folder is the user's to use
        const QString chmod = QStringLiteral("chmod go-w ");
        QTest::newRow("a folder everyone may write") << 0777 << 0644 << false << false << chmod;
        QTest::newRow("a folder its group may write") << 0775 << 0644 << false << false << chmod;
        QTest::newRow("a file everyone may write") << 0755 << 0666 << false << false << chmod;
        QTest::newRow("a file its group may write") << 0700 << 0660 << false << false << chmod;
        QTest::newRow("another account's folder")
            << 0755 << 0644 << true << false << QStringLiteral("mkdir -m 700");
        QTest::newRow("another account's file")
            << 0755 << 0644 << false << true << QStringLiteral("cp ");
        // Others may read: the usual mode of a synced folder, the user's all the same.
        QTest::newRow("a folder others may read") << 0755 << 0644 << false << false << "";
    }
    void aFolderOrFileThatIsNotTheUsersAloneIsRefused() {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(bool, strangersFolder);
        QFETCH(bool, strangersFile);
        QFETCH(QString, fix);
        if ((strangersFolder || strangersFile) && ::geteuid() != 0)
            QSKIP("making files of another account needs root");
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("shared place"));
        const QString file = folder + QStringLiteral("/data.json");
        QVERIFY(QDir().mkpath(folder));
        writeFile(file, stored);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)), 0);
        if (strangersFolder)
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), stranger, stranger), 0);
        if (strangersFile)
            QCOMPARE(::chown(QFile::encodeName(file).constData(), stranger, stranger), 0);

        const LocalRepository repository(folder);
        const auto loaded = repository.load();
        const auto saved = repository.save(DayDocument{.schema = 1, .items = {validItem()}});
        if (fix.isEmpty()) {
            QVERIFY(loaded);
            QVERIFY(saved);
            QCOMPARE(modeOf(file), mode_t(fileMode));
            return;
        }
        QVERIFY(!loaded);
        const QString said = loaded.error().errorDescription();
        // The path as a shell word, the space quoted.
        const bool aboutTheFile = strangersFile || (!strangersFolder && (folderMode & 022) == 0);
        const QString named = aboutTheFile ? file : folder;
        QVERIFY2(said.contains(QDir::toNativeSeparators(named)), qPrintable(said));
        QVERIFY2(said.contains(fix), qPrintable(said));
        if (fix == QLatin1String("chmod go-w "))
            QVERIFY2(said.contains(fix + QLatin1Char('\'') + named + QLatin1Char('\'')),
                     qPrintable(said));
        QVERIFY(!saved);
        QCOMPARE(saved.error().errorDescription(), said);
        // Nothing was written, not even a lock file.
        QCOMPARE(readFile(file), stored);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("data.json")});
    }

    // KELMO_DATA_DIR at a shared place where another account made the folder and a data file
    // under umask 000.
    void aSharedPlaceAnotherAccountMadeIsRefused() {
        if (::geteuid() != 0)
            QSKIP("acting as another account needs root");
        QTemporaryDir root;
        // A place everyone may make folders in, as /tmp.
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 01777), 0);
        const QString folder = root.filePath(QStringLiteral("shared"));
        QProcess other;
        other.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("umask 000 && mkdir \"$0\" && printf '%s' \"$1\" > "
                                    "\"$0/data.json\""),
                     folder, QString::fromUtf8(stored)});
        QVERIFY(other.waitForFinished(30'000));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(modeOf(folder), mode_t(0777));

        const LocalRepository repository(folder);
        const auto loaded = repository.load();
        QVERIFY(!loaded);
        QVERIFY2(loaded.error().errorDescription().contains(QStringLiteral("属于另一个帐户")),
                 qPrintable(loaded.error().errorDescription()));
        QVERIFY(!repository.save(DayDocument{.schema = 1, .items = {validItem()}}));
        QCOMPARE(readFile(folder + QStringLiteral("/data.json")), stored);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("data.json")});
    }

    // A data file that others may write is never written, also one that became so after it
    // was read.
    void noDataFileIsWrittenThatOthersMayWrite() {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("data"));
        const LocalRepository repository(folder);
        QVERIFY(repository.save(DayDocument{.schema = 1, .items = {validItem("一")}}));
        QVERIFY(repository.load());
        const QString file = folder + QStringLiteral("/data.json");
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        const QByteArray before = readFile(file);
        QVERIFY(!repository.save(DayDocument{.schema = 1, .items = {validItem("二")}}));
        QCOMPARE(readFile(file), before);
        QCOMPARE(modeOf(file), mode_t(0666));
    }
};

QTEST_GUILESS_MAIN(OtherAccountsTest)
#include "tst_other_accounts.moc"
