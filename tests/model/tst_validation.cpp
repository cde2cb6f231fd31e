/*
 * Data-driven tests for DayLogic's item validation and its two text helpers. Each validate row
 * builds a DayItem with item() and names the one error expected, or none. validate() runs
 * DayLogic::validate in UTC and also checks that the item is left unchanged. The rows pin the
 * limits, the order in which errors are reported, and that lengths are measured as characterCount
 * measures them.
 */
#include "model/DayLogic.h"
#include "support/ModelPrinting.h"

#include <QTest>

using namespace kelmo;
using DayLogic::ValidationError;

namespace {

QString repeated(const QString& piece, int times) {
    return piece.repeated(times);
}

// Builds a test item from the fields that validation looks at; fields not given default to a task
// with no day and an empty note.
DayItem item(QString title, ItemKind kind = ItemKind::task, std::optional<Day> day = {},
             QString note = {}) {
    DayItem result;
    result.title = std::move(title);
    result.kind = kind;
    result.day = day;
    result.note = std::move(note);
    return result;
}

// Each of these strings spans several UTF-16 units but counts as one character in characterCount,
// and the length rows below rely on that.
const QString thumbsUpMediumSkin = QStringLiteral("👍🏽");
const QString familyEmoji = QStringLiteral("👨‍👩‍👧‍👦");
const QString flagEmoji = QStringLiteral("🇨🇳");

} // namespace

using Outcome = std::optional<ValidationError>;

class TestValidation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins the exact text of every error message, so any rewording must also be made here.
    void messages() {
        QCOMPARE(DayLogic::errorDescription(ValidationError::emptyTitle), "标题不能为空");
        QCOMPARE(DayLogic::errorDescription(ValidationError::titleTooLong),
                 "标题不能超过 200 个字符");
        QCOMPARE(DayLogic::errorDescription(ValidationError::noteTooLong),
                 "备注不能超过 20000 个字符");
        QCOMPARE(DayLogic::errorDescription(ValidationError::missingDate),
                 "生日和纪念日必须有日期");
        QCOMPARE(DayLogic::errorDescription(ValidationError::invalidDate), "日期无效");
    }

    void validate_data() {
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<Outcome>("outcome");
        const QString a200 = repeated("a", 200);
        const QString spaces10 = repeated(" ", 10);

        QTest::newRow("plain task") << item("买菜") << Outcome();
        // Every code point here counts as white space for trimming, so the title trims to nothing.
        QTest::newRow("white space only")
            << item(" \t\n\r\u3000\u00a0\u2028\u2029\u0085\u000b\u000c")
            << Outcome(ValidationError::emptyTitle);
        QTest::newRow("empty") << item("") << Outcome(ValidationError::emptyTitle);
        // U+200B is not white space for trimming, so this one-code-point title stays non-empty.
        QTest::newRow("zero-width space is not white space") << item("\u200b") << Outcome();
        // This title is 220 code units, but the 10 spaces on each side are trimmed before
        // counting, which leaves exactly 200.
        QTest::newRow("200 characters framed by spaces")
            << item(spaces10 + a200 + spaces10) << Outcome();
        QTest::newRow("201 characters")
            << item(a200 + "a") << Outcome(ValidationError::titleTooLong);
        // Inner white space is kept and counted: 99 + 2 + 99 = 200.
        QTest::newRow("200 characters with inner white space")
            << item(repeated("a", 99) + "  " + repeated("a", 99)) << Outcome();
        QTest::newRow("200 emoji with skin tone")
            << item(repeated(thumbsUpMediumSkin, 200)) << Outcome();
        QTest::newRow("201 emoji with skin tone")
            << item(repeated(thumbsUpMediumSkin, 201)) << Outcome(ValidationError::titleTooLong);
        QTest::newRow("200 families") << item(repeated(familyEmoji, 200)) << Outcome();
        QTest::newRow("200 flags") << item(repeated(flagEmoji, 200)) << Outcome();
        QTest::newRow("200 letters with combining marks")
            << item(repeated("e\u0301", 200)) << Outcome();
        // Two letters plus 198 CR LF pairs make 398 code units but 200 characters, since each pair
        // counts once.
        QTest::newRow("CR LF counts once inside a title")
            << item("a" + repeated("\r\n", 198) + "a") << Outcome();

        const QString note20000 = repeated("x", 20000);
        QTest::newRow("note of 20000") << item("t", ItemKind::task, {}, note20000) << Outcome();
        // Unlike the title, the note is not trimmed before counting, so 20001 spaces exceed the
        // limit.
        QTest::newRow("note of 20001 spaces") << item("t", ItemKind::task, {}, repeated(" ", 20001))
                                              << Outcome(ValidationError::noteTooLong);
        // This note is 40000 code units but 20000 characters; in the next row, lone line feeds
        // each count as one.
        QTest::newRow("note of 20000 CR LF")
            << item("t", ItemKind::task, {}, repeated("\r\n", 20000)) << Outcome();
        QTest::newRow("note of 20001 line feeds")
            << item("t", ItemKind::task, {}, repeated("\n", 20001))
            << Outcome(ValidationError::noteTooLong);
        QTest::newRow("note of 20000 emoji")
            << item("t", ItemKind::task, {}, repeated(thumbsUpMediumSkin, 20000)) << Outcome();

        // These three rows fix the order of checks as title, then note, then date: each item
        // breaks two rules and only the earlier one is reported.
        QTest::newRow("title checked before date")
            << item("", ItemKind::birthday) << Outcome(ValidationError::emptyTitle);
        QTest::newRow("title checked before note")
            << item(a200 + "a", ItemKind::task, {}, repeated("n", 20001))
            << Outcome(ValidationError::titleTooLong);
        QTest::newRow("note checked before date")
            << item("t", ItemKind::anniversary, {}, repeated("n", 20001))
            << Outcome(ValidationError::noteTooLong);
        QTest::newRow("task without day") << item("t") << Outcome();
        // Tasks need no day, but a day that is given must exist in the calendar.
        QTest::newRow("task on 29 February of a common year")
            << item("t", ItemKind::task, Day(2023, 2, 29)) << Outcome(ValidationError::invalidDate);
        QTest::newRow("birthday on leap day")
            << item("t", ItemKind::birthday, Day(2024, 2, 29)) << Outcome();
        QTest::newRow("birthday without day")
            << item("t", ItemKind::birthday) << Outcome(ValidationError::missingDate);
        QTest::newRow("anniversary without day")
            << item("t", ItemKind::anniversary) << Outcome(ValidationError::missingDate);
        // Together with the next row, this expects year 0 to be rejected and the last day of year
        // 9999 to be accepted.
        QTest::newRow("anniversary in year 0") << item("t", ItemKind::anniversary, Day(0, 1, 1))
                                               << Outcome(ValidationError::invalidDate);
        QTest::newRow("anniversary in year 9999")
            << item("t", ItemKind::anniversary, Day(9999, 12, 31)) << Outcome();
        QTest::newRow("month 13") << item("t", ItemKind::task, Day(2024, 13, 1))
                                  << Outcome(ValidationError::invalidDate);
    }
    void validate() {
        QFETCH(DayItem, item);
        QFETCH(Outcome, outcome);
        const DayItem before = item;
        const auto result = DayLogic::validate(item, testing::utc());
        // Validation must not alter its input, for example by trimming the title in place.
        QCOMPARE(item, before);
        if (outcome) {
            QVERIFY(!result);
            QCOMPARE(result.error(), *outcome);
        } else {
            QVERIFY2(result, result ? "" : qPrintable(DayLogic::errorDescription(result.error())));
        }
    }

    // The same day passes in UTC but is expected to be invalid in Pacific/Apia, so validate must
    // check dates in the zone it is given.
    void dateCheckedInTheGivenZone() {
        const DayItem skipped = item("t", ItemKind::task, Day(2011, 12, 30));
        QVERIFY(DayLogic::validate(skipped, testing::utc()));
        QCOMPARE(DayLogic::validate(skipped, testing::zone("Pacific/Apia")).error(),
                 ValidationError::invalidDate);
    }

    // Counts are of user-perceived characters, not UTF-16 units. A CR followed by LF is one, LF
    // then CR stays two, and a letter with a combining mark, a jamo sequence, or a joined or
    // modified emoji each count once. So é, CR LF, ü gives 3.
    void characterCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("empty") << "" << qsizetype(0);
        QTest::newRow("ascii") << "hello" << qsizetype(5);
        QTest::newRow("Han") << "栖页日程" << qsizetype(4);
        QTest::newRow("CR LF") << "\r\n" << qsizetype(1);
        QTest::newRow("LF CR") << "\n\r" << qsizetype(2);
        QTest::newRow("skin tone") << thumbsUpMediumSkin << qsizetype(1);
        QTest::newRow("family") << familyEmoji << qsizetype(1);
        QTest::newRow("two flags") << flagEmoji + QStringLiteral("🇺🇸") << qsizetype(2);
        QTest::newRow("combining mark") << "e\u0301" << qsizetype(1);
        QTest::newRow("Hangul jamo") << "\u1100\u1161\u11a8" << qsizetype(1);
        QTest::newRow("rainbow flag") << QStringLiteral("🏳️‍🌈") << qsizetype(1);
        QTest::newRow("Latin-1 with CR LF") << "é\r\nü" << qsizetype(3);
    }
    void characterCount() {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(DayLogic::characterCount(text), count);
    }

    // Only leading and trailing white space is removed, including Unicode spaces and line breaks.
    // Inner runs stay, and U+200B and the byte order mark are not treated as white space.
    void trimmed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("spaces and tabs") << " \t a b \t "
                                         << "a b";
        QTest::newRow("ideographic space") << "\u3000标题\u3000"
                                           << "标题";
        QTest::newRow("no-break space") << "\u00a0x\u00a0"
                                        << "x";
        QTest::newRow("line breaks") << "\r\n\u0085x\u2028\u2029\u000b\u000c"
                                     << "x";
        QTest::newRow("inner kept") << "a\n\nb"
                                    << "a\n\nb";
        QTest::newRow("zero-width space kept") << "\u200bx"
                                               << "\u200bx";
        QTest::newRow("byte order mark kept") << "\ufeffx"
                                              << "\ufeffx";
        QTest::newRow("only white space") << " \n "
                                          << "";
    }
    void trimmed() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(DayLogic::trimmed(text), result);
    }
};

QTEST_GUILESS_MAIN(TestValidation)
#include "tst_validation.moc"
