/*
 * Checks CalendarFile::read and CalendarFile::write on real files in a temporary folder. Reads
 * succeed only for regular files within the size limit, and otherwise fail with "无法读取
 * <path>：<reason>". Writes replace an existing file, and fail with a message naming the path when
 * the folder does not exist.
 */
#include "storage/ical/CalendarFile.h"
#include "support/StorageFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelmo;
using testing::readFile;
using testing::writeFile;

class CalendarFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsARegularFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("家庭.ics"));
        // writeFile puts the bytes in place directly, and read must give them back unchanged.
        writeFile(path, "BEGIN:VCALENDAR\r\n");
        // value_or("?") makes a failed read show up as "?" in the comparison.
        QCOMPARE(CalendarFile::read(path).value_or("?"), QByteArray("BEGIN:VCALENDAR\r\n"));
    }

    void refusesWhatIsNoFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.ics"
                                 << "文件或文件夹不存在";
        // A named pipe with no writer would block a plain open forever.
        QTest::newRow("named pipe") << "pipe.ics"
                                    << "这个位置不是普通文件";
        QTest::newRow("too large") << "large.ics"
                                   << "日历文件超过 64 MB，无法导入。";
    }

    void refusesWhatIsNoFile() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        // Every row builds both fixtures, a named pipe with owner-only permissions and a large
        // file; the "missing.ics" name is never created.
        QCOMPARE(
            ::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.ics"))).constData(),
                     0600),
            0);
        {
            // Sparse: takes no room on the disk.
            QFile large(folder.filePath(QStringLiteral("large.ics")));
            QVERIFY(large.open(QIODevice::WriteOnly));
            // 64 MiB plus 4 bytes is just over the limit named in the refusal; resize extends the
            // file without writing its bytes.
            QVERIFY(large.resize((qint64(64) << 20) + 4));
        }
        const QString path = folder.filePath(name);
        const auto read = CalendarFile::read(path);
        QVERIFY(!read);
        // The path is put into the expected message as passed, so the comparison also proves that
        // the error names the file.
        QCOMPARE(read.error(), QStringLiteral("无法读取 %1：%2").arg(path, reason));
    }

    void writesAndReplaces() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("栖页.ics"));
        QVERIFY(CalendarFile::write(path, "first"));
        QCOMPARE(readFile(path), QByteArray("first"));
        // A second write to the same path replaces the content instead of appending to it.
        QVERIFY(CalendarFile::write(path, "second"));
        QCOMPARE(readFile(path), QByteArray("second"));

        // A folder that does not exist is not made: the user picked the place.
        const QString elsewhere = folder.filePath(QStringLiteral("no-such-folder/栖页.ics"));
        // The write fails with a message containing the path, and the absent folder stays absent.
        const auto written = CalendarFile::write(elsewhere, "third");
        QVERIFY(!written);
        QVERIFY(written.error().contains(elsewhere));
        QVERIFY(!QDir(folder.filePath(QStringLiteral("no-such-folder"))).exists());
    }
};

QTEST_GUILESS_MAIN(CalendarFileTest)
#include "tst_calendar_file.moc"
