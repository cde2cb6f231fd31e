/*
 * Checks the import preview dialog against hand-built read results: each test fills a
 * CalendarImport::Result with entries and findings, pairs it with already-stored items in an
 * ImportPlan, shows the dialog and reads its labels by object name. The labelText helper returns
 * an empty string for a label that is missing or hidden, so comparing with an empty string asserts
 * that a section is not shown. The tests cover the counts per kind, the skipped and changed notes,
 * the list of shortened titles, the duplicate checkbox and the import and cancel buttons.
 */
#include "support/ItemFactory.h"
#include "support/ViewsFixture.h"
#include "ui/interchange/ImportPreviewDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;
using kelmo::ui::ImportPreviewDialog;

namespace {

// Wraps makeItem into an entry, with the title-shortened flag as given and the third field false;
// a test needing a shortened note sets noteShortened afterwards.
CalendarImport::Entry entry(ItemKind kind, const QString& title, std::optional<Day> day,
                            bool titleShortened = false) {
    return {makeItem(kind, title, day), titleShortened, false};
}

QString labelText(const QDialog& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label && label->isVisibleTo(&dialog) ? label->text() : QString();
}

} // namespace

class ImportPreviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ViewsFixture::prepareApplication(); }

    // Worked case: the first entry matches the stored birthday, so with duplicates skipped 3 of 4
    // entries remain, two tasks (one without a day) and one birthday; unticking the box brings in
    // the fourth, raising the total to 4 and birthdays to 2.
    void countsFollowTheDuplicateChoice() {
        const DayItem stored =
            makeItem(ItemKind::birthday, QStringLiteral("妈妈生日"), Day(1962, 4, 19));
        CalendarImport::Result read;
        read.entries = {entry(ItemKind::birthday, QStringLiteral("妈妈生日"), Day(1962, 4, 19)),
                        entry(ItemKind::birthday, QStringLiteral("爸爸生日"), Day(1960, 8, 2)),
                        entry(ItemKind::task, QStringLiteral("交房租"), Day(2025, 4, 1)),
                        entry(ItemKind::task, QStringLiteral("买菜"), std::nullopt)};
        // Skips add up across reasons: 2 weekly-rule entries plus 1 journal entry give the 3 in
        // the skipped note, the journal's count being one when none is passed.
        read.findings.skip(CalendarImport::SkipReason::weeklyRule, 2);
        read.findings.skip(CalendarImport::SkipReason::journal);
        read.findings.timed = 3;
        // spans maps a length in days to how many entries had it: here one entry spanning 9 days.
        read.findings.spans[9] = 1;
        read.findings.encoding = CalendarImport::Encoding::gb18030;
        ImportPreviewDialog dialog(ImportPlan({stored}, read), QStringLiteral("家庭.ics"));
        dialog.show();

        QCOMPARE(labelText(dialog, "summary"), QStringLiteral("将导入 3 项"));
        QCOMPARE(labelText(dialog, "count-task"), QStringLiteral("2 项"));
        QCOMPARE(labelText(dialog, "count-birthday"), QStringLiteral("1 项"));
        QCOMPARE(labelText(dialog, "count-anniversary"), QStringLiteral("0 项"));
        QCOMPARE(labelText(dialog, "fileName"), QStringLiteral("家庭.ics"));
        // Each reason on a line of its own, in a fixed order.
        QCOMPARE(labelText(dialog, "skipped"),
                 QStringLiteral("另有 3 项无法导入，已略过：\n· 按周重复且不结束的日程 2 项\n"
                                "· 日志（VJOURNAL） 1 项"));
        QCOMPARE(labelText(dialog, "changes"),
                 QStringLiteral("文件不是 UTF-8 编码，已按 GB18030 编码读取。\n"
                                "3 项有具体时间，导入后只保留日期。\n"
                                "1 项跨越 9 天，导入为 9 天中的第一天。"));
        QCOMPARE(dialog.items().size(), 3);

        // Duplicates are left out until the user asks for them.
        auto* skip = dialog.findChild<QCheckBox*>(QStringLiteral("skipDuplicates"));
        QVERIFY(skip);
        QVERIFY(skip->isChecked());
        QCOMPARE(skip->text(), QStringLiteral("跳过重复的 1 项"));
        // The labels and items() are checked right after the click with no event processing, so
        // the dialog must update them synchronously.
        skip->click();
        QCOMPARE(labelText(dialog, "summary"), QStringLiteral("将导入 4 项"));
        QCOMPARE(labelText(dialog, "count-birthday"), QStringLiteral("2 项"));
        QCOMPARE(dialog.items().size(), 4);
    }

    void shortenedTitlesAreNamed() {
        CalendarImport::Result read;
        for (int i = 1; i <= 4; ++i)
            read.entries << entry(ItemKind::task, QStringLiteral("第 %1 个很长的标题").arg(i),
                                  std::nullopt, true);
        read.entries << entry(ItemKind::task, QString(200, u'长'), std::nullopt, true);
        read.entries[0].noteShortened = true;
        ImportPreviewDialog dialog(ImportPlan({}, read), QStringLiteral("a.ics"));
        dialog.show();
        // Six lines: a header, three named titles, a line counting all 5, and the note line; the
        // 200-character fifth title is counted but not named.
        const QStringList lines = labelText(dialog, "shortened").split(u'\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QStringLiteral("5 个标题超过 200 个字符，导入时会截短："));
        QCOMPARE(lines[1], QStringLiteral("“第 1 个很长的标题”"));
        QCOMPARE(lines[4], QStringLiteral("……等 5 个"));
        QCOMPARE(lines[5], QStringLiteral("1 条备注超过 20000 个字符，导入时会截短。"));
        QCOMPARE(labelText(dialog, "skipped"), QString());
        // With no stored items there are no duplicates, and the checkbox is not created at all.
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("skipDuplicates")));
    }

    // Only skipped entries: the summary says nothing can be imported and the import button is
    // disabled.
    void nothingToImport() {
        CalendarImport::Result read;
        read.findings.skip(CalendarImport::SkipReason::dailyRule, 2);
        ImportPreviewDialog dialog(ImportPlan({}, read), QStringLiteral("周会.ics"));
        dialog.show();
        QCOMPARE(labelText(dialog, "summary"), QStringLiteral("没有可导入的内容"));
        QCOMPARE(labelText(dialog, "shortened"), QString());
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("importButton"))->isEnabled());
    }

    void importAcceptsAndCancelRejects() {
        CalendarImport::Result read;
        read.entries << entry(ItemKind::task, QStringLiteral("一"), std::nullopt);
        ImportPreviewDialog dialog(ImportPlan({}, read), QStringLiteral("a.ics"));
        dialog.show();
        dialog.findChild<QPushButton*>(QStringLiteral("importButton"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Clicking import closes the dialog, so it is shown again before the cancel button is
        // tried on the same dialog.
        dialog.show();
        dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(ImportPreviewTest)
#include "tst_import_preview.moc"
