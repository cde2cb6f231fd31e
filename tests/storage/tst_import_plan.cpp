/*
 * Checks that ImportPlan sorts read calendar entries into new items and duplicates of stored
 * items, and counts both. A duplicate shares an id with a stored item or an earlier entry, or
 * shares a stored item's title and day. Each query takes a flag saying whether duplicates are to
 * be kept. The tests cover counts per kind, the order and ids of the items kept, and which
 * shortened titles and notes are reported.
 */
#include "storage/ical/ImportPlan.h"
#include "support/StorageFixtures.h"

#include <QSet>
#include <QTest>

using namespace kelmo;
using testing::validItem;

namespace {

// Leaves the entry's third flag false; the shortening test sets noteShortened by hand where it
// needs it.
CalendarImport::Entry entry(const DayItem& item, bool titleShortened = false) {
    return {item, titleShortened, false};
}

QStringList titles(const QList<DayItem>& items) {
    QStringList result;
    for (const DayItem& item : items)
        result << item.title;
    return result;
}

} // namespace

class ImportPlanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void duplicates() {
        const DayItem stored =
            validItem(QStringLiteral("妈妈生日"), ItemKind::birthday, Day(1962, 4, 19));
        const DayItem storedTask = validItem(QStringLiteral("买菜"));

        DayItem sameId =
            validItem(QStringLiteral("改过名字"), ItemKind::birthday, Day(1962, 4, 19));
        sameId.id = stored.id;
        // Same title and day as a stored item, whatever the kind.
        const DayItem sameTitleAndDay =
            validItem(QStringLiteral("妈妈生日"), ItemKind::anniversary, Day(1962, 4, 19));
        // Both without a day count as the same day.
        const DayItem sameTitleNoDay = validItem(QStringLiteral("买菜"));
        const DayItem otherDay =
            validItem(QStringLiteral("妈妈生日"), ItemKind::birthday, Day(1962, 4, 20));
        const DayItem fresh = validItem(QStringLiteral("新的"), ItemKind::task, Day(2024, 1, 1));
        // Another item of the file with the same title and day: the file says they differ.
        const DayItem sameInFile =
            validItem(QStringLiteral("新的"), ItemKind::task, Day(2024, 1, 1));
        // The same item twice in the file.
        DayItem sameIdInFile = validItem(QStringLiteral("新的，再一次"));
        sameIdInFile.id = fresh.id;

        CalendarImport::Result read;
        read.entries = {entry(sameId),      entry(sameTitleAndDay), entry(sameTitleNoDay),
                        entry(otherDay),    entry(fresh),           entry(sameInFile),
                        entry(sameIdInFile)};
        read.findings.skip(CalendarImport::SkipReason::cancelled, 2);
        // Four entries are duplicates: sameId shares the stored birthday's id, sameTitleAndDay and
        // sameTitleNoDay match stored titles and days, and sameIdInFile repeats fresh's id.
        // otherDay, fresh and sameInFile stay new, since a title and day matched only within the
        // file does not count.
        const ImportPlan plan({stored, storedTask}, read);

        // The two skips come from the read findings, not from the entries.
        QCOMPARE(plan.skipped(), 2);
        QCOMPARE(plan.duplicates(), 4);
        // Seven entries in all, three of them new.
        QCOMPARE(plan.total(false), 3);
        QCOMPARE(plan.total(true), 7);
        // Without duplicates, one birthday (otherDay) and two tasks (fresh, sameInFile) remain;
        // the anniversary appears only when sameTitleAndDay is kept.
        QCOMPARE(plan.count(ItemKind::birthday, false), 1);
        QCOMPARE(plan.count(ItemKind::task, false), 2);
        QCOMPARE(plan.count(ItemKind::anniversary, false), 0);
        QCOMPARE(plan.count(ItemKind::anniversary, true), 1);
        QCOMPARE(titles(plan.items(false)),
                 (QStringList{otherDay.title, fresh.title, sameInFile.title}));
        // Items are given in file order, and a new item keeps the id it was read with.
        QCOMPARE(plan.items(false).first().id, otherDay.id);
    }

    void keptDuplicatesGetFreeIds() {
        const DayItem stored = validItem(QStringLiteral("a"));
        DayItem sameId = validItem(QStringLiteral("b"));
        sameId.id = stored.id;
        const DayItem twiceInFile = validItem(QStringLiteral("c"));
        CalendarImport::Result read;
        read.entries = {entry(sameId), entry(twiceInFile), entry(twiceInFile)};
        // Kept together with stored, the three items need four distinct ids, so the clashing
        // sameId and the second twiceInFile must get new ones.
        const ImportPlan plan({stored}, read);

        const QList<DayItem> items = plan.items(true);
        QCOMPARE(titles(items), (QStringList{"b", "c", "c"}));
        QSet<QUuid> ids{stored.id};
        for (const DayItem& item : items)
            ids.insert(item.id);
        QCOMPARE(ids.size(), 4);
        // The first holder of an id keeps it.
        QCOMPARE(items[1].id, twiceInFile.id);
    }

    void shortenedTitlesFollowTheChoice() {
        const DayItem stored = validItem(QStringLiteral("长"));
        CalendarImport::Result read;
        read.entries = {entry(validItem(QStringLiteral("长")), true),
                        entry(validItem(QStringLiteral("另一个长")), true)};
        read.entries[1].noteShortened = true;
        // The first entry matches the stored "长", so its shortened title is reported only when
        // duplicates are kept; the note count without duplicates sees the second entry's flag.
        const ImportPlan plan({stored}, read);
        QCOMPARE(plan.shortenedTitles(false), QStringList{QStringLiteral("另一个长")});
        QCOMPARE(plan.shortenedTitles(true),
                 (QStringList{QStringLiteral("长"), QStringLiteral("另一个长")}));
        QCOMPARE(plan.shortenedNotes(false), 1);
    }
};

QTEST_GUILESS_MAIN(ImportPlanTest)
#include "tst_import_plan.moc"
