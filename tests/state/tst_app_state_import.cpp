/*
 * Tests AppState::addItems, the path by which imported items enter the document: either all of
 * them are checked, stored and written in one save, or none are. Tests seed the data folder
 * through StateFixture, call addItems, then compare state.items(), the error and feedback texts,
 * and the file as reloaded by LocalRepository once writes have finished. The last test runs a full
 * round trip, with CalendarExport encoding items, CalendarImport decoding them, ImportPlan
 * weighing them against stored items, and addItems storing the result.
 */
#include "state/AppState.h"
#include "storage/ical/CalendarExport.h"
#include "storage/ical/CalendarImport.h"
#include "storage/ical/ImportPlan.h"
#include "support/FileSizeLimit.h"
#include "support/ItemFactory.h"
#include "support/StorageFixtures.h"
#include "support/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Every import failure begins with this line, and the reason follows it.
const QString importFailed = QStringLiteral("导入未完成，原记录已保留。\n");

// What the file holds once the state's changes have been written.
DayDocument loadFile(AppState& state, const StateFixture& fixture) {
    // Pending writes must finish first, or the file may not yet hold the state's changes; a failed
    // load yields an empty item list.
    state.waitForWrites();
    return LocalRepository(fixture.dataDirectory).load().value_or(DayDocument{-1, {}});
}

// What the file format keeps of a note: line breaks as line feeds, no control characters.
QString asInTheFile(QString note) {
    // CRLF is replaced before lone CR, so "\r\n" becomes a single line feed: "a\r\nb\rc" turns
    // into "a\nb\nc".
    note.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Drops every control character below space and DEL, but keeps line feeds and tabs.
    note.removeIf([](QChar c) { return (c < u' ' && c != u'\n' && c != u'\t') || c == u'\x7f'; });
    return note;
}

} // namespace

class AppStateImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addsEveryItemInOneSave() {
        StateFixture fixture(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
        // Notifications report as authorized, so the reminder planning that follows the import can
        // fill center->pending.
        fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        fixture.store(DayDocument{1, {makeItem(ItemKind::task, QStringLiteral("已有"))}});
        AppState state(fixture.services());
        // Lets the events queued while the state was built run before the import.
        QCoreApplication::processEvents();

        DayItem birthday =
            makeItem(ItemKind::birthday, QStringLiteral("  外婆生日\n"), Day(1940, 3, 12));
        birthday.remind = true;
        const DayItem task = makeItem(ItemKind::task, QStringLiteral("交水费"));
        fixture.center->forgetCalls();
        // The birthday's title carries spaces and a line feed, to show that stored titles are
        // trimmed.
        QVERIFY(state.addItems({birthday, task}));

        // One stored item plus two added ones, with the added ones after it. The birthday keeps
        // its id and createdAt, while updatedAt comes from the fixture's clock.
        QCOMPARE(state.items().size(), 3);
        const DayItem stored = state.items().at(1);
        QCOMPARE(stored.id, birthday.id);
        QCOMPARE(stored.title, QStringLiteral("外婆生日"));
        QCOMPARE(stored.createdAt, birthday.createdAt);
        QCOMPARE(stored.updatedAt, timestampFromDateTime(fixture.clock->moment));
        QCOMPARE(loadFile(state, fixture).items, state.items());
        QCOMPARE(state.feedback(), std::optional(QStringLiteral("已导入 2 项")));
        // The reminders are planned again, the new birthday's among them.
        QVERIFY(fixture.center->pending.contains(uuidText(birthday.id)));
    }

    void oneBadItemWritesNothing_data() {
        QTest::addColumn<DayItem>("bad");
        QTest::addColumn<QString>("reason");
        // Two ways one item spoils the batch: a birthday with no date, and an id equal to the
        // stored item's.
        QTest::newRow("invalid") << makeItem(ItemKind::birthday, QStringLiteral("无日期"))
                                 << QStringLiteral("“无日期”：生日和纪念日必须有日期");
        DayItem taken = makeItem(ItemKind::task, QStringLiteral("重复"));
        taken.id = QUuid::fromString(u"0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01");
        QTest::newRow("id already stored")
            << taken << QStringLiteral("数据中存在重复 ID：0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01");
    }

    void oneBadItemWritesNothing() {
        QFETCH(DayItem, bad);
        QFETCH(QString, reason);
        StateFixture fixture;
        DayItem stored = makeItem(ItemKind::task, QStringLiteral("已有"));
        stored.id = QUuid::fromString(u"0E7C1A7B-9B6B-4C43-8A59-2B1F6D1E5A01");
        fixture.store(DayDocument{1, {stored}});
        const QByteArray before = fixture.fileBytes();
        AppState state(fixture.services());

        // The good item comes first and is still not kept. The error, the item count and the file
        // bytes show that nothing was written.
        QVERIFY(!state.addItems({makeItem(ItemKind::task, QStringLiteral("好的")), bad}));
        QCOMPARE(state.error(), std::optional(importFailed + reason));
        QCOMPARE(state.items().size(), 1);
        QCOMPARE(fixture.fileBytes(), before);
        QVERIFY(!state.feedback());
    }

    void failedWriteKeepsTheDocument() {
        StateFixture fixture;
        AppState state(fixture.services());
        {
            // A disk that takes no more bytes: the write fails for real.
            const testing::FileSizeLimit refused(0);
            // addItems accepts the items into memory before writing, so it returns true. The
            // refused write shows up only after waitForWrites, which leaves the items empty again
            // and sets the import error.
            QVERIFY(state.addItems({makeItem(ItemKind::task, QStringLiteral("一"))}));
            QCOMPARE(state.items().size(), 1);
            state.waitForWrites();
        }
        QVERIFY(state.error()->startsWith(importFailed));
        QVERIFY(state.items().isEmpty());
        QVERIFY(!state.feedback());
    }

    void readOnlyRunAddsNothing() {
        StateFixture fixture;
        // Unparseable content makes the run read-only. addItems refuses, and the start-up error
        // and the file bytes both stay as they were.
        fixture.storeBytes("not json");
        AppState state(fixture.services());
        const std::optional<QString> startError = state.error();
        QVERIFY(!state.addItems({makeItem(ItemKind::task, QStringLiteral("一"))}));
        QCOMPARE(state.error(), startError);
        QCOMPARE(fixture.fileBytes(), QByteArray("not json"));
    }

    // Export, then import into an empty data folder: the same items come back.
    void roundTripThroughACalendarFile() {
        // Varied items, plus the edge cases below.
        QList<DayItem> items = testing::variedDocument(300, 3).items;
        DayItem leap = makeItem(ItemKind::birthday, QStringLiteral("闰日生日"), Day(2000, 2, 29));
        DayItem late = makeItem(ItemKind::anniversary, QStringLiteral("远"), Day(9999, 12, 31));
        // Two different tasks that only share a title and (no) day.
        DayItem twin = makeItem(ItemKind::task, QStringLiteral("买菜"));
        // Reminded ahead as well as on the day.
        DayItem soon = makeItem(ItemKind::birthday, QStringLiteral("提前三天"), Day(1990, 5, 17));
        DayItem eve = makeItem(ItemKind::anniversary, QStringLiteral("提前一天"), Day(2015, 10, 1));
        soon.remindAhead = 3;
        eve.remindAhead = 1;
        for (DayItem* item : {&soon, &eve})
            item->remind = true;
        // Lunar: one written as twenty events, one born in a leap month, one before the table.
        DayItem lunar = makeItem(ItemKind::birthday, QStringLiteral("奶奶生日"), Day(1950, 9, 26));
        lunar.remind = true;
        lunar.remindAhead = 7;
        DayItem leapMonth =
            makeItem(ItemKind::anniversary, QStringLiteral("闰月纪念"), Day(2023, 3, 22));
        DayItem early = makeItem(ItemKind::birthday, QStringLiteral("太爷爷生日"), Day(1880, 5, 1));
        for (DayItem* item : {&lunar, &leapMonth, &early})
            item->calendar = CalendarSystem::chinese;
        items << leap << late << twin << twin << soon << eve << lunar << leapMonth << early;
        // Counting from the end, this is the second twin. A fresh id makes the two twins different
        // tasks that share a title.
        items[items.size() - 6].id = QUuid::createUuid();

        StateFixture fixture;
        AppState state(fixture.services());
        const QByteArray file = CalendarExport::encode(items, state.currentDay());
        auto read =
            CalendarImport::decode(file, state.calendar(), timestampFromDateTime(state.now()));
        QVERIFY(read);
        // Nothing skipped, nothing taken as a duplicate and no title shortened, so the plan passes
        // on every item.
        QCOMPARE(read->skipped(), 0);
        const ImportPlan plan(state.items(), std::move(*read));
        QCOMPARE(plan.duplicates(), 0);
        QVERIFY(plan.shortenedTitles(false).isEmpty());
        QVERIFY(state.addItems(plan.items(false)));

        const QList<DayItem> back = loadFile(state, fixture).items;
        // Fields come back unchanged, except that notes are normalised as the file keeps them,
        // createdAt and completedAt are rounded down, a reminder stays only on dated items, and
        // remindAhead matches effectiveRemindAhead.
        QCOMPARE(back.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const DayItem& before = items[i];
            const DayItem& after = back[i];
            QCOMPARE(after.id, before.id);
            QCOMPARE(after.kind, before.kind);
            QCOMPARE(after.day, before.day);
            QCOMPARE(after.calendar, before.calendar);
            QCOMPARE(after.title, before.title);
            QCOMPARE(after.note, asInTheFile(before.note));
            QCOMPARE(after.isCompleted(), before.isCompleted());
            if (before.completedAt)
                QCOMPARE(*after.completedAt, std::floor(*before.completedAt));
            QCOMPARE(after.important, before.important);
            QCOMPARE(after.remind, before.remind && before.day.has_value());
            QCOMPARE(after.remindAhead, effectiveRemindAhead(before));
            QCOMPARE(after.createdAt, std::floor(before.createdAt));
        }
    }
};

QTEST_GUILESS_MAIN(AppStateImportTest)
#include "tst_app_state_import.moc"
