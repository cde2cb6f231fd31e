/*
 * Checks how AppState creates, saves, removes and toggles items and how it reports the outcome.
 * Changes show in the state at once and are written to the data file in the background.
 * waitForWrites waits until those writes end, after which a failed write has put the document back
 * and set an error made of a fixed prefix and a description. Feedback texts confirm a removal or a
 * change of completion and go away after the feedback duration.
 */
#include "state/AppState.h"
#include "support/FileSizeLimit.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/TestServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;

namespace {
// Every save or remove failure text begins with one of these prefixes, and the description follows
// after the newline.
const QString saveFailed = QStringLiteral("保存未完成，原记录已保留。\n");
const QString removeFailed = QStringLiteral("删除未完成，原记录已保留。\n");

// What the file holds once the state's changes have been written.
DayDocument written(AppState& state, const StateFixture& fixture) {
    state.waitForWrites();
    // A failed load yields an empty document with version -1.
    return LocalRepository(fixture.dataDirectory).load().value_or(DayDocument{-1, {}});
}

Timestamp nowOf(const StateFixture& fixture) {
    // The fixed clock never moves by itself, so every stamp the state makes during a test equals
    // this value.
    return timestampFromDateTime(fixture.clock->moment);
}

} // namespace

class AppStateEditingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newItemPrefillsTheDay_data() {
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<std::optional<Day>>("date");
        QTest::addColumn<std::optional<Day>>("expected");
        const std::optional<Day> none;
        const std::optional<Day> selected = Day(2025, 3, 20);
        const std::optional<Day> given = Day(2025, 7, 1);
        QTest::newRow("task without date") << ItemKind::task << none << none;
        // Birthdays and anniversaries need a date, so without one they take the selected day; a
        // task stays undated, and a given date is kept as it is.
        QTest::newRow("birthday without date") << ItemKind::birthday << none << selected;
        QTest::newRow("anniversary without date") << ItemKind::anniversary << none << selected;
        QTest::newRow("task with date") << ItemKind::task << given << given;
        QTest::newRow("birthday with date") << ItemKind::birthday << given << given;
    }
    void newItemPrefillsTheDay() {
        QFETCH(ItemKind, kind);
        QFETCH(std::optional<Day>, date);
        QFETCH(std::optional<Day>, expected);
        StateFixture fixture;
        AppState state(fixture.services());
        state.setSelectedDay(Day(2025, 3, 20));

        state.newItem(kind, date);
        QVERIFY(state.showingEditor());
        const DayItem item = *state.editing();
        QCOMPARE(item.kind, kind);
        QCOMPARE(item.day, expected);
        QCOMPARE(item.title, QString());
        QCOMPARE(item.note, QString());
        QVERIFY(!item.important && !item.remind && !item.isCompleted());
        // A new item is stamped with the clock's time for both creation and update, and gets a
        // non-null identifier.
        QCOMPARE(item.createdAt, nowOf(fixture));
        QCOMPARE(item.updatedAt, nowOf(fixture));
        QVERIFY(!item.id.isNull());
        // Not stored until saved.
        QVERIFY(state.items().isEmpty());
    }

    void saveTrimsTheTitleAndStampsUpdatedAt() {
        StateFixture fixture;
        AppState state(fixture.services());
        DayItem item = makeItem(ItemKind::task, QStringLiteral("  \t买牛奶 和 面包\n"));
        const Timestamp created = item.createdAt;

        QVERIFY(state.save(item));
        QCOMPARE(item.title, QStringLiteral("  \t买牛奶 和 面包\n")); // the caller's copy stays
        const DayItem stored = state.items().first();
        // Leading and trailing whitespace, tabs and newlines included, is trimmed; the inner space
        // is kept.
        QCOMPARE(stored.title, QStringLiteral("买牛奶 和 面包"));
        // createdAt survives the save; only updatedAt moves to the clock's time.
        QCOMPARE(stored.createdAt, created);
        QCOMPARE(stored.updatedAt, nowOf(fixture));
        QVERIFY(stored.updatedAt > item.updatedAt);
        QCOMPARE(written(state, fixture).items, state.items());
        // A plain save gives no feedback.
        QVERIFY(!state.feedback());
    }

    void saveAppendsNewItemsAndReplacesInPlace() {
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());

        // A new identifier is appended at the end; a known one replaces its item in place.
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("四"))));
        QCOMPARE(titles(state.items()), (QList<QString>{"一", "二", "三", "四"}));

        DayItem second = state.items().at(1);
        second.title = QStringLiteral("二（改）");
        QVERIFY(state.save(second));
        QCOMPARE(titles(state.items()), (QList<QString>{"一", "二（改）", "三", "四"}));
        QCOMPARE(written(state, fixture).items, state.items());
    }

    void subscribersSeeTheOldDocumentAtTheAnnouncement() {
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());
        QList<qsizetype> seen;
        connect(&state, &AppState::aboutToChange, this, [&] { seen << state.items().size(); });
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("四"))));
        // The announcement comes while the document still has three items; the fourth appears
        // after it.
        QCOMPARE(seen.first(), 3);
        QCOMPARE(state.items().size(), 4);
    }

    void failedSaveKeepsDocumentAndFile_data() {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("reason"); // empty: the platform's text, only required
        QTest::newRow("invalid item") << QString() << QStringLiteral("标题不能为空");
        QTest::newRow("disk refusing bytes") << QStringLiteral("refused") << QString();
        QTest::newRow("file at the data directory") << QStringLiteral("file") << QString();
    }
    void failedSaveKeepsDocumentAndFile() {
        QFETCH(QString, blocker);
        QFETCH(QString, reason);
        StateFixture fixture;
        // A plain file stands where the data folder should be, so the folder cannot be made; the
        // state still reports that it can write.
        if (blocker == QLatin1String("file")) {
            QFile file(fixture.dataDirectory);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a directory");
        } else {
            fixture.store(threeTasks());
        }
        AppState state(fixture.services());
        QVERIFY(state.canWrite());
        const DayDocument before = state.document();
        // Taken before the save, to compare with afterwards; with the file blocker there is no
        // data file, so this is empty.
        const QByteArray bytes = fixture.fileBytes();

        const bool valid = reason.isEmpty();
        const QString title = valid ? QStringLiteral("新的") : QStringLiteral(" \n ");
        {
            std::optional<testing::FileSizeLimit> refused;
            // The limit lasts for this block, which holds waitForWrites too, so the background
            // write happens while the limit is in force.
            if (blocker == QLatin1String("refused"))
                refused.emplace(0);
            // A valid item is taken and shown at once; the failed write takes it back.
            QCOMPARE(state.save(makeItem(ItemKind::task, title)), valid);
            QCOMPARE(state.items().size(), before.items.size() + (valid ? 1 : 0));
            state.waitForWrites();
        }
        // Once the writes end, the document is as it was before the save, whatever the blocker.
        QCOMPARE(state.document(), before);
        QVERIFY(state.error());
        QVERIFY2(state.error()->startsWith(saveFailed), qPrintable(*state.error()));
        // The description follows the prefix: for an invalid item it is exactly the validation
        // reason, for a write failure any non-empty text.
        const QString description = state.error()->mid(saveFailed.size());
        if (valid)
            QVERIFY(!description.isEmpty());
        else
            QCOMPARE(description, reason);

        if (blocker == QLatin1String("file")) {
            QFile file(fixture.dataDirectory);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("not a directory"));
        } else {
            // The failed write left the earlier file unchanged, byte for byte.
            QCOMPARE(fixture.fileBytes(), bytes);
        }
    }

    void successfulSaveKeepsAnEarlierError() {
        StateFixture fixture;
        AppState state(fixture.services());
        // A birthday without a date fails validation and sets the error.
        QVERIFY(!state.save(makeItem(ItemKind::birthday, QStringLiteral("妈妈"))));
        const std::optional<QString> error = state.error();
        QCOMPARE(error, saveFailed + QStringLiteral("生日和纪念日必须有日期"));
        QVERIFY(state.save(makeItem(ItemKind::task, QStringLiteral("好的"))));
        // A later successful save does not clear that error.
        QCOMPARE(state.error(), error);
    }

    void removeWritesAndWithdrawsOnlyThatReminder() {
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());
        const DayItem second = state.items().at(1);
        fixture.center->forgetCalls();

        // Only the removed item's reminder is withdrawn, not all of them.
        state.remove(second);
        QCOMPARE(titles(state.items()), (QList<QString>{"一", "三"}));
        QCOMPARE(written(state, fixture).items, state.items());
        QCOMPARE(fixture.center->calls,
                 QStringList{QStringLiteral("remove:") + uuidText(second.id)});
        QCOMPARE(state.feedback(), QStringLiteral("已删除"));
    }

    void removeOfAnUnknownItemRewritesAndStillConfirms() {
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());
        state.waitForWrites();
        const FileIdentity before = FileIdentity::of(fixture.dataFile());

        // An identifier not in the document removes nothing but still writes the file anew: the
        // file identity changes, and the removal is still confirmed.
        state.remove(makeItem(ItemKind::task, QStringLiteral("不存在")));
        QCOMPARE(state.items().size(), 3);
        QCOMPARE(written(state, fixture).items, state.items());
        QVERIFY(!FileIdentity::of(fixture.dataFile()).sameFileAs(before));
        QCOMPARE(state.feedback(), QStringLiteral("已删除"));
    }

    void failedRemoveKeepsDocument() {
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());
        fixture.center->forgetCalls();
        const DayDocument before = state.document();
        const QByteArray bytes = fixture.fileBytes();
        const DayItem first = before.items.first();

        {
            const testing::FileSizeLimit refused(0);
            // The removal shows at once with its confirmation; when the write fails both are
            // undone, while the withdrawn reminder stays withdrawn, since the calls show no add
            // afterwards.
            state.remove(first);
            QCOMPARE(state.items().size(), 2);
            QCOMPARE(state.feedback(), QStringLiteral("已删除"));
            state.waitForWrites();
        }
        QCOMPARE(state.document(), before);
        QCOMPARE(fixture.fileBytes(), bytes);
        QVERIFY(state.error() && state.error()->startsWith(removeFailed));
        QVERIFY(state.error()->size() > removeFailed.size());
        // The confirmation goes with the removal it announced.
        QVERIFY(!state.feedback());
        QCOMPARE(fixture.center->calls,
                 QStringList{QStringLiteral("remove:") + uuidText(first.id)});
    }

    void toggleImportantGoesThroughSave() {
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());
        const DayItem first = state.items().first();

        // Toggling important is a save: it stamps updatedAt, writes the file and gives no
        // feedback.
        state.toggleImportant(first);
        QVERIFY(state.items().first().important);
        QCOMPARE(state.items().first().updatedAt, nowOf(fixture));
        QVERIFY(written(state, fixture).items.first().important);
        QVERIFY(!state.feedback());
    }

    void toggleCompleted_data() {
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<std::optional<QString>>("feedback");
        QTest::newRow("open task")
            << ItemKind::task << false << std::optional<QString>(QStringLiteral("完成一件小事"));
        QTest::newRow("completed task")
            << ItemKind::task << true << std::optional<QString>(QStringLiteral("已恢复为待办"));
        QTest::newRow("birthday") << ItemKind::birthday << false << std::optional<QString>();
        QTest::newRow("anniversary") << ItemKind::anniversary << false << std::optional<QString>();
    }
    void toggleCompleted() {
        QFETCH(ItemKind, kind);
        QFETCH(bool, completed);
        QFETCH(std::optional<QString>, feedback);
        StateFixture fixture;
        DayItem item = makeItem(kind, QStringLiteral("项"), Day(2025, 1, 1));
        if (completed)
            item.completedAt = 750000000.0;
        fixture.store(DayDocument{1, {item}});
        AppState state(fixture.services());

        state.toggleCompleted(item);
        QCOMPARE(state.feedback(), feedback);
        const DayItem after = state.items().first();
        if (!feedback) {
            // No feedback means nothing changed: the item still equals the stored one.
            QCOMPARE(after, item);
            return;
        }
        // Completing stamps the clock's time; reopening clears completedAt.
        QCOMPARE(after.completedAt,
                 completed ? std::optional<Timestamp>() : std::optional(nowOf(fixture)));
        QCOMPARE(after.updatedAt, nowOf(fixture));
    }

    void failedToggleCompletedShowsNoFeedback() {
        StateFixture fixture;
        fixture.store(threeTasks());
        AppState state(fixture.services());
        {
            const testing::FileSizeLimit refused(0);
            // The completion shows at once and is undone when the refused write ends; the error
            // uses the save prefix, and no feedback remains.
            state.toggleCompleted(state.items().first());
            QVERIFY(state.items().first().isCompleted());
            state.waitForWrites();
        }
        QVERIFY(!state.feedback());
        QVERIFY(state.error() && state.error()->startsWith(saveFailed));
        QVERIFY(!state.items().first().isCompleted());
    }

    void feedbackStaysItsWholeTimeAfterTheLatestMessage() {
        using namespace std::chrono_literals;
        StateFixture fixture;
        AppServices services = fixture.services();
        // A 300 ms duration keeps the wait short.
        services.feedbackDuration = 300ms;
        AppState state(services);
        state.notify(QStringLiteral("第一条"));
        QTest::qWait(100);
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        // The second message comes 100 ms into the first one's 300 ms, so the first one's time
        // ends about 200 ms after this call, while the second text must stay a full 300 ms.
        state.notify(QStringLiteral("第二条"));
        QCOMPARE(state.feedback(), QStringLiteral("第二条"));

        // The first message's time ends before the second's: the second text must outlive it
        // and go only when its own time is over. Timers never fire early, so a slow machine
        // only makes the wait longer.
        QTRY_VERIFY(!state.feedback());
        // QTRY_VERIFY keeps retrying until the feedback is gone; the elapsed time then shows it
        // lasted the whole duration after the second message.
        QVERIFY2(sinceSecond.elapsed() >= 300, qPrintable(QString::number(sinceSecond.elapsed())));
    }
};

QTEST_GUILESS_MAIN(AppStateEditingTest)
#include "tst_app_state_editing.moc"
