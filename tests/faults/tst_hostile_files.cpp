// Hostile and damaged files through the real loaders: the data file through start-up of the
// application state, the notification service's file through its own loader. Every input of
// the fuzzing corpus and every input the fuzzers ever failed on (fuzz/regressions) is one row,
// beside hand-made ones. A file either loads and survives being written back, or is refused
// with its message and left exactly as it was.
#include "state/AppState.h"
#include "state/StateMessages.h"
#include "state/notifications/NotificationFile.h"
#include "state/notifications/NotificationJson.h"
#include "storage/DocumentCodec.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

namespace {

const QString kFuzzDir = QStringLiteral(KELMO_SOURCE_DIR "/fuzz");

void addFileRows(const QString& target) {
    for (const char* folder : {"corpus", "regressions"}) {
        QDirIterator files(kFuzzDir + QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/') +
                               target,
                           QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            QTest::addRow("%s/%s", folder, qPrintable(files.fileName())) << file.readAll();
        }
    }
}

QByteArray repeated(const char* piece, int times) {
    return QByteArray(piece).repeated(times);
}

QByteArray withNote(const QByteArray& note) {
    return R"({"items":[{"createdAt":0,"id":"0F6A2E1C-3B5D-4C8E-9A7F-1D2E3F4A5B6C",)"
           R"("important":false,"kind":"task","note":)" +
           note + R"(,"remind":false,"title":"t","updatedAt":0}],"schema":1})";
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class HostileFilesTest : public QObject {
    Q_OBJECT

private:
    static void addHandMadeDataRows() {
        QTest::newRow("nested arrays, 100 000 deep") << repeated("[", 100000);
        QTest::newRow("nested objects, 100 000 deep") << repeated("{\"a\":", 100000);
        QTest::newRow("deep value inside an ignored member")
            << "{\"items\":[],\"schema\":1,\"x\":" + repeated("[", 50000) + repeated("]", 50000) +
                   "}";
        QTest::newRow("NUL bytes") << QByteArray("{\"items\":[],\0\"schema\":1}", 24);
        QTest::newRow("invalid UTF-8 in a note") << withNote("\"\xff\xfe\xc0\x80\"");
        QTest::newRow("overlong UTF-8") << withNote("\"\xe0\x80\xaf\"");
        QTest::newRow("lone surrogate escapes") << withNote(R"("\ud800 \udc00 \ud83d\u0041")");
        QTest::newRow("escaped NUL") << withNote(R"("a\u0000b")");
        QTest::newRow("byte order mark") << "\xef\xbb\xbf" + withNote("\"\"");
        QTest::newRow("schema 1e400") << QByteArray(R"({"items":[],"schema":1e400})");
        QTest::newRow("schema 2^63") << QByteArray(R"({"items":[],"schema":9223372036854775808})");
        QTest::newRow("schema 1.0000000000000002")
            << QByteArray(R"({"items":[],"schema":1.0000000000000002})");
        QTest::newRow("timestamp 1e400")
            << withNote("\"\"").replace("\"createdAt\":0", "\"createdAt\":1e400");
        QTest::newRow("timestamp -1e308")
            << withNote("\"\"").replace("\"createdAt\":0", "\"createdAt\":-1e308");
        QTest::newRow("day year 2^40") << withNote("\"\"").replace(
            "\"createdAt\":0", "\"createdAt\":0,\"day\":{\"day\":1,\"month\":1,"
                               "\"year\":1099511627776}");
        QTest::newRow("a million empty items")
            << "{\"schema\":1,\"items\":[" + repeated("{},", 999999) + "{}]}";
        QTest::newRow("a four-megabyte title") << withNote("\"\"").replace(
            "\"title\":\"t\"", "\"title\":\"" + QByteArray(4 << 20, 'x') + "\"");
        QTest::newRow("members twice")
            << withNote("\"\"").replace("\"schema\":1", "\"schema\":2,\"schema\":1,\"items\":[]");
    }

private Q_SLOTS:
    void dataFileAtStartUp_data() {
        QTest::addColumn<QByteArray>("bytes");
        addFileRows(QStringLiteral("document_loader"));
        addHandMadeDataRows();
    }

    void dataFileAtStartUp() {
        QFETCH(QByteArray, bytes);
        StateFixture fixture;
        fixture.storeBytes(bytes);

        AppState state(fixture.services());
        if (!state.canWrite()) {
            const QString sentence = StateMessages::loadFailed() + QLatin1Char('\n');
            QVERIFY(state.error());
            QVERIFY2(state.error()->startsWith(sentence), qPrintable(*state.error()));
            QVERIFY(state.error()->size() > sentence.size());
            QVERIFY(state.items().isEmpty());
            QVERIFY(!state.save(makeItem(ItemKind::task, QStringLiteral("不会写入"))));
            QCOMPARE(fixture.fileBytes(), bytes);
            return;
        }

        // Loaded: the next change writes every other item back as it was read.
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
        const DayDocument loaded = state.document();
        const DayItem added = makeItem(ItemKind::task, QStringLiteral("新的一件"));
        QVERIFY2(state.save(added), qPrintable(state.error().value_or(QString())));
        AppState again(fixture.services());
        QVERIFY2(again.canWrite(), qPrintable(again.error().value_or(QString())));
        QCOMPARE(again.items().size(), loaded.items.size() + 1);
        QCOMPARE(again.items().mid(0, loaded.items.size()), loaded.items);
        QCOMPARE(again.items().last().id, added.id);
    }

    void notificationFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        addFileRows(QStringLiteral("notification_file"));
        QTest::newRow("nested arrays, 100 000 deep") << repeated("[", 100000);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("year 2^50 in a trigger")
            << readFile(kFuzzDir + QStringLiteral("/corpus/notification_file/missed.json"))
                   .replace("\"year\" : 2025", "\"year\" : 1125899906842624");
        QTest::newRow("hour 24") << readFile(
                                        kFuzzDir +
                                        QStringLiteral("/corpus/notification_file/missed.json"))
                                        .replace("\"hour\" : 9", "\"hour\" : 24");
        QTest::newRow("user info nested 10 000 deep")
            << readFile(kFuzzDir + QStringLiteral("/corpus/notification_file/missed.json"))
                   .replace("\"userInfo\" : {", "\"userInfo\" : {\"x\":" + repeated("[", 10000) +
                                                    repeated("]", 10000) + ",");
    }

    // A file that loads is written back unchanged in meaning; one that does not is moved aside
    // whole, never read as empty in place.
    void notificationFile() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir directory;
        const NotificationFile file(directory.path());
        {
            QFile out(file.path());
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bytes), bytes.size());
        }

        const NotificationFile::Loaded loaded = file.load();
        if (loaded.setAsidePath) {
            QCOMPARE(readFile(*loaded.setAsidePath), bytes);
            QVERIFY(!QFile::exists(file.path()));
            QCOMPARE(loaded.record, NotificationRecord{});
            return;
        }
        QCOMPARE(loaded.record, NotificationJson::decode(bytes).value());
        QVERIFY(file.save(loaded.record));
        const NotificationFile::Loaded again = file.load();
        QVERIFY(!again.setAsidePath);
        QCOMPARE(NotificationJson::encode(again.record), NotificationJson::encode(loaded.record));
    }
};

QTEST_GUILESS_MAIN(HostileFilesTest)
#include "tst_hostile_files.moc"
