/*
 * Exercises LocalRepository, which keeps a DayDocument in data.json inside a given directory,
 * through load, save, validate and fileURL, with DocumentCodec as the reference encoding. init
 * gives every test function and each data row its own directory path under one temporary root, not
 * yet created, so tests start with no file and can check exactly what appears. Load tests write
 * raw bytes and check that a refused file keeps its bytes, modification time and directory
 * listing. Save tests check that a refused document writes nothing and a failed write keeps the
 * previous file. Others pin deterministic output, symbolic links, permissions and which fault
 * validation names first.
 */
#include "storage/DocumentCodec.h"
#include "storage/LocalRepository.h"
#include "support/FileInspection.h"
#include "support/FileSizeLimit.h"
#include "support/StorageFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace kelmo;
using testing::entries;
using testing::readFile;
using testing::validItem;
using testing::writeFile;

namespace {

// A task without a day. Rows derive broken items by replacing text, so each edit depends on this
// exact spelling, for example `"note":"",` including its comma.
const QByteArray validItemJson = R"({"id":"c0ffee00-0000-4000-8000-0000000000ab","title":"t",
    "kind":"task","important":false,"note":"","remind":false,"createdAt":0,"updatedAt":0})";

// Built by concatenation so rows can put out-of-range numbers such as 1e30 in the schema. The
// schema defaults to 1.
QByteArray documentWith(const QByteArray& items, const QByteArray& schema = "1") {
    return "{\"items\":[" + items + "],\"schema\":" + schema + "}";
}

// QByteArray::replace changes every occurrence of from, not only the first.
QByteArray itemWith(const char* from, const char* to) {
    return QByteArray(validItemJson).replace(from, to);
}

// Items that take the id of an earlier item: (the earlier one, the one taking it).
using Repeats = QList<QPair<qsizetype, qsizetype>>;

} // namespace

class TestRepository : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_dir;

    QString dataPath() const { return m_dir + "/data.json"; }

private Q_SLOTS:
    void init() {
        QVERIFY(m_root.isValid());
        // m_dir is only a path and nothing is created here. Tests that need the directory make it,
        // and others assert it stays absent. A '/' in a data tag becomes '_', so tag "a/b" gives
        // <function>/a_b rather than an extra level.
        m_dir = m_root.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        if (const char* tag = QTest::currentDataTag())
            m_dir += "/" + QString::fromUtf8(tag).replace('/', '_');
    }

    void fileURL() {
        QCOMPARE(LocalRepository("/some/dir").fileURL(), "/some/dir/data.json");
        // A trailing slash on the directory does not double the separator.
        QCOMPARE(LocalRepository("/some/dir/").fileURL(), "/some/dir/data.json");
        // Constructing the repository and asking for its path touch nothing on disk.
        QVERIFY(!QFileInfo::exists("/some/dir"));
    }

    void missingFileGivesTheEmptyDocument() {
        const auto document = LocalRepository(m_dir).load();
        // No file gives DayDocument{} rather than an error, and load creates neither the file nor
        // its directory.
        QCOMPARE(document.value(), DayDocument{});
        QVERIFY(!QFileInfo::exists(m_dir));
    }

    void loadFailures_data() {
        QTest::addColumn<QByteArray>("contents");
        // Compared with startsWith, so JSON error rows give only the fixed prefix before the
        // parser's detail.
        QTest::addColumn<QString>("message"); // the start of the description

        QTest::newRow("empty file") << QByteArray() << "数据文件是空的";
        QTest::newRow("empty array") << QByteArray("[]") << "数据文件的内容不是 JSON 对象";
        QTest::newRow("schema 2") << documentWith("", "2") << "不支持的数据 schema：2";
        QTest::newRow("schema -1")
            << documentWith(validItemJson, "-1") << "不支持的数据 schema：-1";
        // The schema is checked before items are read, so items of an unknown layout under schema
        // 2 still report the schema.
        QTest::newRow("schema 2 with items of another layout")
            << QByteArray(R"({"items":[{"name":"x","when":"2024-01-01"}],"schema":2})")
            << "不支持的数据 schema：2";
        // Broken JSON is still reported before the schema, even when schema comes first in the
        // text.
        QTest::newRow("schema 2 before broken JSON")
            << QByteArray(R"({"schema":2,"items":[{"name":"x",]})") << "数据文件不是有效的 JSON：";
        QTest::newRow("no schema") << QByteArray(R"({"items":[]})") << "数据文件缺少“schema”";
        // 1e30 and a 20-digit number are valid JSON numbers but are refused as non-integers rather
        // than truncated or wrapped.
        QTest::newRow("schema 1e30") << documentWith("", "1e30") << "数据文件的“schema”不是整数";
        QTest::newRow("schema beyond 64 bits")
            << documentWith("", "99999999999999999999") << "数据文件的“schema”不是整数";
        QTest::newRow("items null")
            << QByteArray(R"({"items":null,"schema":1})") << "数据文件缺少“items”";
        QTest::newRow("title null") << documentWith(itemWith(R"("title":"t")", R"("title":null)"))
                                    << "数据文件第 1 条记录无法读取：缺少“title”";
        // Replacing `"note":"",` with nothing removes the member and its comma, leaving valid
        // JSON.
        QTest::newRow("no note") << documentWith(itemWith(R"("note":"",)", ""))
                                 << "数据文件第 1 条记录无法读取：缺少“note”";
        // Every "false" is replaced, so both "important" and "remind" become strings. The expected
        // message names "important".
        QTest::newRow("important as text")
            << documentWith(itemWith("false", "\"false\""))
            << "数据文件第 1 条记录无法读取：“important”不是布尔值（true 或 false）";
        QTest::newRow("invalid UUID") << documentWith(itemWith("c0ffee00-", "c0ffee0z-"))
                                      << "数据文件第 1 条记录无法读取：“id”不是有效的 UUID";
        // Kind names are matched case-sensitively.
        QTest::newRow("kind in the wrong case")
            << documentWith(itemWith("\"task\"", "\"Task\""))
            << "数据文件第 1 条记录无法读取：“kind”不是已知的种类：Task";
        // Inserts a day member before remind. A year of 1e30 is refused under the "day" message.
        QTest::newRow("year 1e30")
            << documentWith(
                   itemWith(R"("remind")", R"("day":{"year":1e30,"month":1,"day":1},"remind")"))
            << "数据文件第 1 条记录无法读取：“day”：";
        // The repository message names the UUID in upper case whatever the file's spelling.
        QTest::newRow("duplicate id") << documentWith(validItemJson + "," + validItemJson)
                                      << "数据中存在重复 ID：C0FFEE00-0000-4000-8000-0000000000AB";
        // Item 1 is valid. Item 2 has a new id and a blank title. Item 3 repeats item 1's id. The
        // blank title at item 2 is reported instead of the duplicate at item 3, so items are
        // checked in order, and a title of one space counts as empty.
        QTest::newRow("earlier invalid item wins over a later duplicate")
            << documentWith(
                   validItemJson + "," +
                   itemWith("c0ffee00-", "00000000-").replace(R"("title":"t")", R"("title":" ")") +
                   "," + validItemJson)
            << "标题不能为空";
        QTest::newRow("birthday without day")
            << documentWith(itemWith("\"task\"", "\"birthday\"")) << "生日和纪念日必须有日期";
        // 2024 is a leap year, yet 30 February is still refused.
        QTest::newRow("task on 30 February")
            << documentWith(
                   itemWith(R"("remind")", R"("day":{"year":2024,"month":2,"day":30},"remind")"))
            << "日期无效";
        QTest::newRow("title of 201 characters")
            << documentWith(
                   itemWith(R"("title":"t")", "\"title\":\"" + QByteArray(201, 'a') + "\""))
            << "标题不能超过 200 个字符";
        // A lead byte followed by a byte that cannot continue it is reported as invalid JSON, not
        // as a bad title.
        QTest::newRow("invalid UTF-8")
            << documentWith(itemWith(R"("title":"t")", "\"title\":\"\xc3\x28\""))
            << "数据文件不是有效的 JSON：";
        // 100000 unclosed nested arrays must end as invalid JSON.
        QTest::newRow("100 000 open brackets")
            << QByteArray(100000, '[') << "数据文件不是有效的 JSON：";
        // The length is given explicitly because the first byte is NUL. Without it the array would
        // stop at that byte, leaving nothing of the garbage.
        QTest::newRow("garbage") << QByteArray("\x00\x01garbage", 9) << "数据文件不是有效的 JSON：";
    }
    void loadFailures() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        QVERIFY(QDir().mkpath(m_dir));
        writeFile(dataPath(), contents);
        const QDateTime modified = QFileInfo(dataPath()).lastModified();

        const auto document = LocalRepository(m_dir).load();
        QVERIFY(!document);
        QVERIFY2(document.error().errorDescription().startsWith(message),
                 qPrintable(document.error().errorDescription()));
        // A refused load must not rewrite, touch or copy the file: contents, modification time and
        // listing stay as before.
        QCOMPARE(readFile(dataPath()), contents);
        QCOMPARE(QFileInfo(dataPath()).lastModified(), modified);
        QCOMPARE(entries(m_dir), QStringList{"data.json"});
    }

    void loadFailureKinds() {
        QVERIFY(QDir().mkpath(m_dir));
        const LocalRepository repository(m_dir);
        writeFile(dataPath(), documentWith("", "2"));
        // Errors compare as values, so the schema number, the duplicate UUID and the validation
        // reason all take part.
        QCOMPARE(repository.load().error(), RepositoryError::invalidSchema(2));
        writeFile(dataPath(), documentWith(validItemJson + "," + validItemJson));
        QCOMPARE(repository.load().error(),
                 RepositoryError::duplicateID(
                     QUuid::fromString(QStringLiteral("C0FFEE00-0000-4000-8000-0000000000AB"))));
        writeFile(dataPath(), documentWith(itemWith("\"task\"", "\"anniversary\"")));
        QCOMPARE(repository.load().error(),
                 RepositoryError::validation(DayLogic::ValidationError::missingDate));
        writeFile(dataPath(), R"({"items":[]})");
        // A missing schema has kind platform, not a validation kind.
        QCOMPARE(repository.load().error().kind(), RepositoryError::Kind::platform);
    }

    void fiftyMegabytesOfGarbage() {
        QVERIFY(QDir().mkpath(m_dir));
        // 50 MiB of 'x', with every 4099th byte set to i % 251. For example, i = 4099 gives 4099 −
        // 16·251 = 83, so the bytes are not all the same.
        QByteArray garbage(50 * 1024 * 1024, 'x');
        for (qsizetype i = 0; i < garbage.size(); i += 4099)
            garbage[i] = char(i % 251);
        writeFile(dataPath(), garbage);
        QVERIFY(!LocalRepository(m_dir).load());
        // The refused file keeps its full size.
        QCOMPARE(readFile(dataPath()).size(), garbage.size());
    }

    void unreadablePaths_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory") << "directory"
                                   << "这个位置是一个文件夹";
        QTest::newRow("symbolic link loop") << "loop"
                                            << "符号链接形成了循环";
        QTest::newRow("pipe") << "fifo"
                              << "这个位置不是普通文件";
    }
    void unreadablePaths() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QVERIFY(QDir().mkpath(m_dir));
        if (kind == "directory") {
            QVERIFY(QDir().mkpath(dataPath()));
        } else if (kind == "loop") {
            // data.json points to other.json and other.json points back, so resolving either never
            // ends.
            QVERIFY(QFile::link(m_dir + "/other.json", dataPath()));
            QVERIFY(QFile::link(dataPath(), m_dir + "/other.json"));
        } else if (kind == "huge") {
            // Sparse: takes no room on the disk.
            QFile file(dataPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize((qint64(1) << 30) + 1));
        } else {
            // A named pipe with owner read and write.
            QCOMPARE(::mkfifo(QFile::encodeName(dataPath()).constData(), 0600), 0);
        }
        const auto document = LocalRepository(m_dir).load();
        QVERIFY(!document);
        const QString description = document.error().errorDescription();
        // The description is the fixed prefix, the full path and a full-width colon, and it ends
        // with the reason for this kind of path.
        QVERIFY2(description.startsWith("无法读取数据文件 " + dataPath() + "："),
                 qPrintable(description));
        QVERIFY2(description.endsWith(message), qPrintable(description));
    }

    void foreignFileLoadsAndIsRewrittenInOurLayout() {
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY(QFile::copy(KELMO_TEST_DATA "/foreign.json", dataPath()));
        const LocalRepository repository(m_dir);
        const auto loaded = repository.load();
        QVERIFY2(loaded, loaded ? "" : qPrintable(loaded.error().errorDescription()));
        // The fixture comes from another writer and loads into three items.
        QCOMPARE(loaded->items.size(), 3);

        const DayItem& birthday = loaded->items[0];
        QCOMPARE(birthday.id,
                 QUuid::fromString(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427")));
        QCOMPARE(birthday.title, "妈妈/爸爸的生日");
        QCOMPARE(birthday.kind, ItemKind::birthday);
        QCOMPARE(birthday.day, std::optional(Day(1960, 2, 29)));
        QCOMPARE(birthday.note, "花店：https://example.org/flowers\n记得 \"早点\" 订");
        QVERIFY(birthday.important && birthday.remind && !birthday.completedAt);
        // Fractional seconds are compared exactly, so decoding must give back the stored doubles
        // unchanged.
        QCOMPARE(birthday.createdAt, 787654321.12345695);
        QCOMPARE(birthday.updatedAt, 787654400.5);

        const DayItem& task = loaded->items[1];
        QCOMPARE(task.title, "交房租");
        QVERIFY(!task.day);
        QCOMPARE(task.completedAt, std::optional(788000000.25));
        QCOMPARE(task.createdAt, 787999999.99999988);

        const DayItem& anniversary = loaded->items[2];
        QCOMPARE(anniversary.note, "结婚纪念💍");
        // Leading and trailing whitespace in a non-blank title is kept as it is on load.
        QCOMPARE(anniversary.title, "  结婚纪念日\t");
        QCOMPARE(anniversary.day, std::optional(Day(2010, 10, 10)));
        QCOMPARE(anniversary.createdAt, 1.5e8);
        // A negative updatedAt is accepted.
        QCOMPARE(anniversary.updatedAt, -1.25);

        // The saved bytes equal the codec's output: members the codec does not know are dropped
        // and ids are written in upper case.
        QVERIFY(repository.save(*loaded));
        const QByteArray rewritten = readFile(dataPath());
        QCOMPARE(rewritten, DocumentCodec::encode(*loaded));
        QVERIFY(!rewritten.contains("exportedBy"));
        QVERIFY(!rewritten.contains("colour"));
        QVERIFY(rewritten.contains("\"id\" : \"7E57D004-2B97-0E7A-B45F-5387367791CD\""));
        // Reloading the rewritten file gives the same document as the first load.
        QCOMPARE(repository.load().value(), *loaded);
    }

    void saveCreatesTheDirectory() {
        // Three levels that do not exist yet. save creates them all and leaves only data.json in
        // the last one.
        const QString nested = m_dir + "/a/b/c";
        const LocalRepository repository(nested);
        const DayDocument document{.schema = 1, .items = {validItem()}};
        QVERIFY(repository.save(document));
        QCOMPARE(readFile(repository.fileURL()), DocumentCodec::encode(document));
        QCOMPARE(entries(nested), QStringList{"data.json"});
    }

    void saveTwiceGivesTheSameBytes() {
        const LocalRepository repository(m_dir);
        // Saving the same 300-item document twice gives identical bytes and leaves no other files
        // beside data.json.
        const DayDocument document = testing::variedDocument(300);
        QVERIFY(repository.save(document));
        const QByteArray first = readFile(dataPath());
        QVERIFY(repository.save(document));
        QCOMPARE(readFile(dataPath()), first);
        QCOMPARE(repository.load().value(), document);
        QCOMPARE(entries(m_dir), QStringList{"data.json"});
    }

    // Whatever text a save writes, the next start reads back as it was: a file the application
    // wrote itself must never be refused or changed on the way back in.
    void textRoundTripsExactly_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("note");
        // U+FEFF inside text is an ordinary character that must survive. Only a mark before the
        // whole file is dropped.
        const QChar bom(0xFEFF);
        QTest::newRow("title that starts with U+FEFF") << bom + QStringLiteral("买菜") << QString();
        QTest::newRow("title that is only U+FEFF") << QString(bom) << QString(bom);
        QTest::newRow("U+FEFF inside and at the end")
            << QStringLiteral("买") + bom + QStringLiteral("菜") + bom << QStringLiteral("a") + bom;
        QTest::newRow("U+FEFF after an escape")
            << QStringLiteral("\"") + bom + QStringLiteral("x") << QStringLiteral("\n") + bom;
        // Two noncharacters, which must also come back as they were.
        QTest::newRow("U+FFFE and U+FFFF") << QStringLiteral("\uFFFE\uFFFF") << QString();
        // 9000 characters on each side put the mark deep inside a long string.
        QTest::newRow("long text around U+FEFF")
            << QStringLiteral("题") << QString(9000, QChar(u'长')) + bom + QString(9000, u'x');
    }
    void textRoundTripsExactly() {
        QFETCH(QString, title);
        QFETCH(QString, note);
        DayItem item = validItem(title);
        item.note = note;
        const DayDocument document{.schema = 1, .items = {item}};
        const LocalRepository repository(m_dir);
        QVERIFY(repository.save(document));
        const QByteArray written = readFile(dataPath());

        const auto loaded = repository.load();
        QVERIFY2(loaded, loaded ? "" : qPrintable(loaded.error().errorDescription()));
        QCOMPARE(loaded->items.first().title, title);
        QCOMPARE(loaded->items.first().note, note);
        QVERIFY(repository.save(*loaded));
        // Saving what was loaded reproduces the first save's bytes.
        QCOMPARE(readFile(dataPath()), written);
    }

    // A byte order mark before the whole text is not part of the document and is not written
    // again.
    void byteOrderMarkBeforeTheFile() {
        const DayDocument document{.schema = 1, .items = {validItem()}};
        QVERIFY(QDir().mkpath(m_dir));
        // EF BB BF is U+FEFF in UTF-8. Placed before the encoded document, it loads as the same
        // document and is not written again.
        writeFile(dataPath(), "\xEF\xBB\xBF" + DocumentCodec::encode(document));
        const LocalRepository repository(m_dir);
        QCOMPARE(repository.load().value(), document);
        QVERIFY(repository.save(document));
        QVERIFY(!readFile(dataPath()).startsWith("\xEF\xBB\xBF"));
    }

    void invalidDocumentsAreNotWritten_data() {
        QTest::addColumn<DayDocument>("document");
        QTest::addColumn<QString>("message");
        DayItem longTitle = validItem(QString(201, QChar(u'题')));
        QTest::newRow("title of 201 characters")
            << DayDocument{.schema = 1, .items = {validItem(), longTitle}}
            << "标题不能超过 200 个字符";
        const DayItem item = validItem();
        DayItem copy = validItem(QStringLiteral("另一个"));
        copy.id = item.id;
        QTest::newRow("duplicate id") << DayDocument{.schema = 1, .items = {item, copy}}
                                      << "数据中存在重复 ID：" + uuidText(item.id);
        QTest::newRow("schema 0") << DayDocument{.schema = 0, .items = {}}
                                  << "不支持的数据 schema：0";
        DayItem notANumber = validItem();
        // NaN and infinity have no JSON number form. Items are counted from 1, so NaN at index 1
        // is reported as item 2.
        notANumber.updatedAt = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("time not a number")
            << DayDocument{.schema = 1, .items = {validItem(), notANumber}}
            << "第 2 条记录的时间不是有效的数值，无法写入数据文件";
        DayItem infinite = validItem();
        infinite.completedAt = std::numeric_limits<double>::infinity();
        QTest::newRow("infinite time") << DayDocument{.schema = 1, .items = {infinite}}
                                       << "第 1 条记录的时间不是有效的数值，无法写入数据文件";
    }
    void invalidDocumentsAreNotWritten() {
        QFETCH(DayDocument, document);
        QFETCH(QString, message);
        const LocalRepository repository(m_dir);
        // Nothing at all when there was no file.
        const auto first = repository.save(document);
        // save validates before touching disk: with no previous file, not even the directory is
        // created.
        QVERIFY(!first);
        QCOMPARE(first.error().errorDescription(), message);
        QVERIFY(!QFileInfo::exists(m_dir));
        // The previous file stays as it was.
        QVERIFY(repository.save(DayDocument{.schema = 1, .items = {validItem()}}));
        const QByteArray previous = readFile(dataPath());
        QVERIFY(!repository.save(document));
        // The previous file keeps its bytes, and no leftover files appear beside it.
        QCOMPARE(readFile(dataPath()), previous);
        QCOMPARE(entries(m_dir), QStringList{"data.json"});
    }

    // A file of megabytes: what loads is what was saved.
    void longFileLoadsAsSaved() {
        const DayDocument document = testing::variedDocument(15000, 21);
        const LocalRepository repository(m_dir);
        QVERIFY(repository.save(document));
        // << binds tighter than >, so the bound is 4 << 20 = 4194304 bytes, and the file must be
        // larger than 4 MiB.
        QVERIFY(QFileInfo(dataPath()).size() > 4 << 20);
        QCOMPARE(repository.load().value(), document);
    }

    // The verdict names the first item that fails, a repeated id before the item's rules.
    void longListsNameTheFirstFault_data() {
        QTest::addColumn<Repeats>("repeats");
        QTest::addColumn<qsizetype>("emptyTitleAt");
        QTest::addColumn<qsizetype>("longTitleAt");
        QTest::addColumn<QString>("verdict");
        // -1 means that column places no broken title.
        QTest::newRow("none") << Repeats{} << qsizetype(-1) << qsizetype(-1) << "";
        QTest::newRow("last item")
            << Repeats{} << qsizetype(19999) << qsizetype(-1) << "emptyTitle";
        QTest::newRow("repeat far apart")
            << Repeats{{3, 17000}} << qsizetype(-1) << qsizetype(-1) << "repeat 17000";
        QTest::newRow("repeat before a broken item")
            << Repeats{{100, 2000}} << qsizetype(6000) << qsizetype(-1) << "repeat 2000";
        QTest::newRow("broken item before a repeat")
            << Repeats{{100, 16000}} << qsizetype(2000) << qsizetype(-1) << "emptyTitle";
        // Item 9000 both repeats item 10's id and has a blank title. The duplicate is named, so
        // the id check comes before the item's own rules.
        QTest::newRow("repeat and broken in one item")
            << Repeats{{10, 9000}} << qsizetype(9000) << qsizetype(-1) << "repeat 9000";
        QTest::newRow("two broken items, the first named")
            << Repeats{} << qsizetype(15000) << qsizetype(1000) << "longTitle";
        // Item 3000 takes item 6's id, then item 3001 takes item 3000's new id. Item 3000 is the
        // earliest position that holds an id already seen, earlier than 18000.
        QTest::newRow("two repeats, the first named")
            << Repeats{{5, 18000}, {6, 3000}, {3000, 3001}} << qsizetype(-1) << qsizetype(-1)
            << "repeat 3000";
        QTest::newRow("repeat at the start")
            << Repeats{{0, 1}} << qsizetype(19000) << qsizetype(-1) << "repeat 1";
    }
    void longListsNameTheFirstFault() {
        QFETCH(const Repeats, repeats);
        QFETCH(const qsizetype, emptyTitleAt);
        QFETCH(const qsizetype, longTitleAt);
        QFETCH(const QString, verdict);
        DayDocument document;
        for (int i = 0; i < 20000; ++i)
            document.items.append(validItem(QStringLiteral("事 %1").arg(i)));
        for (const auto& [of, at] : repeats)
            document.items[at].id = document.items[of].id;
        if (emptyTitleAt >= 0)
            document.items[emptyTitleAt].title = QStringLiteral(" ");
        if (longTitleAt >= 0)
            document.items[longTitleAt].title = QString(201, QChar(u'题'));

        // validate is static and checks the document without any file.
        const auto valid = LocalRepository::validate(document);
        if (verdict.isEmpty()) {
            QVERIFY(valid);
        } else if (verdict.startsWith("repeat ")) {
            // mid(7) drops the "repeat " prefix, leaving the index of the item named.
            const qsizetype at = verdict.mid(7).toLongLong();
            QCOMPARE(valid.error(), RepositoryError::duplicateID(document.items[at].id));
        } else {
            QVERIFY(!valid);
            QCOMPARE(valid.error(),
                     RepositoryError::validation(verdict == "emptyTitle"
                                                     ? DayLogic::ValidationError::emptyTitle
                                                     : DayLogic::ValidationError::titleTooLong));
        }
    }

    void directoryCannotBeCreated() {
        QVERIFY(QDir().mkpath(m_dir));
        // A regular file stands where a directory is needed, so the folder cannot be created
        // beneath it.
        writeFile(m_dir + "/blocker", "not a directory");
        const LocalRepository repository(m_dir + "/blocker/data");
        const auto saved = repository.save(DayDocument{.schema = 1, .items = {validItem()}});
        QVERIFY(!saved);
        QCOMPARE(saved.error().kind(), RepositoryError::Kind::platform);
        QVERIFY2(saved.error().errorDescription().startsWith("无法创建数据文件夹 " + m_dir +
                                                             "/blocker/data："),
                 qPrintable(saved.error().errorDescription()));
        // The blocking file is left unchanged.
        QCOMPARE(readFile(m_dir + "/blocker"), "not a directory");
        // Loading sees no file there: the empty document, and still nothing created.
        QCOMPARE(repository.load().value(), DayDocument{});
    }

    void directoryAtTheFilePath() {
        // A directory sits at the file path itself. Folder creation succeeds, so the failure is
        // reported as a write, and the directory stays.
        QVERIFY(QDir().mkpath(dataPath()));
        const auto saved =
            LocalRepository(m_dir).save(DayDocument{.schema = 1, .items = {validItem()}});
        QVERIFY(!saved);
        QVERIFY2(
            saved.error().errorDescription().startsWith("无法写入数据文件 " + dataPath() + "："),
            qPrintable(saved.error().errorDescription()));
        QVERIFY(QFileInfo(dataPath()).isDir());
        QCOMPARE(entries(m_dir), QStringList{"data.json"});
    }

    void shortWriteKeepsThePreviousFile() {
        const LocalRepository repository(m_dir);
        QVERIFY(repository.save(DayDocument{.schema = 1, .items = {validItem()}}));
        const QByteArray previous = readFile(dataPath());
        const DayDocument bigger = testing::variedDocument(200);
        {
            // The limit applies only inside this block. After it ends, the same save succeeds.
            const testing::FileSizeLimit limit(8192);
            const auto saved = repository.save(bigger);
            QVERIFY(!saved);
            QVERIFY2(saved.error().errorDescription().startsWith("无法写入数据文件 " + dataPath() +
                                                                 "："),
                     qPrintable(saved.error().errorDescription()));
        }
        // The failed save leaves the previous bytes and no extra entries in the directory.
        QCOMPARE(readFile(dataPath()), previous);
        QCOMPARE(entries(m_dir), QStringList{"data.json"});
        QVERIFY(repository.save(bigger));
        QCOMPARE(repository.load().value(), bigger);
    }

    void symbolicLinkIsKept() {
        const QString target = m_dir + "/elsewhere/real.json";
        QVERIFY(QDir().mkpath(m_dir + "/elsewhere"));
        writeFile(target, "old");
        // A relative link target, resolved against m_dir. save writes through to real.json, and
        // data.json stays a link.
        QVERIFY(QFile::link("elsewhere/real.json", dataPath()));
        const DayDocument document{.schema = 1, .items = {validItem()}};
        QVERIFY(LocalRepository(m_dir).save(document));
        QVERIFY(QFileInfo(dataPath()).isSymLink());
        QCOMPARE(readFile(target), DocumentCodec::encode(document));
        QCOMPARE(LocalRepository(m_dir).load().value(), document);
    }

    void permissionsAreKept() {
        QVERIFY(QDir().mkpath(m_dir));
        writeFile(dataPath(), DocumentCodec::encode(DayDocument{}));
        // Owner read and write, group read. The same mode must still be in place after save.
        QCOMPARE(::chmod(QFile::encodeName(dataPath()).constData(), 0640), 0);
        QVERIFY(LocalRepository(m_dir).save(DayDocument{.schema = 1, .items = {validItem()}}));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(dataPath()).constData(), &info), 0);
        // 07777 keeps only the permission bits and drops the file type bits of st_mode.
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
    }
};

QTEST_GUILESS_MAIN(TestRepository)
#include "tst_repository.moc"
