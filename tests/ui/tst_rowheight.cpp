// The height a list counts for a row it has not built is the height the row takes once built.
#include "support/ItemFactory.h"
#include "support/ViewsFixture.h"
#include "ui/lists/ItemRow.h"
#include "ui/lists/ItemRowMetrics.h"
#include "ui/lists/RowEstimateCache.h"
#include "ui/lists/RowHeightEstimate.h"
#include "ui/lists/TextBlock.h"
#include "ui/lists/TextBlockEstimate.h"

#include <QRandomGenerator>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;
using namespace kelmo::ui;

// Needed so DayItem can be a column type in the data-driven test below.
Q_DECLARE_METATYPE(kelmo::DayItem)

namespace {

// Sets the note and mark; completion is given by setting completedAt, otherwise it keeps what the
// item already had.
DayItem with(DayItem item, const QString& note, bool important = false, bool completed = false) {
    item.note = note;
    item.important = important;
    if (completed)
        item.completedAt = 760000000.0;
    return item;
}

const QString longTitle = QStringLiteral("整理书房：把旧杂志分类装箱，捐给社区图书馆，"
                                         "顺便把书架重新排一遍，按作者的姓氏排序");
// Repeated three times, so the note runs well past two lines at the test widths.
const QString longNote =
    QStringLiteral("周六上午去，图书馆十点开门。先打电话确认他们还收不收杂志，"
                   "如果不收就送到废品回收站。书架的隔板有一块松了，需要带螺丝刀。")
        .repeated(3);

// Items whose estimates differ: short and long titles and notes, marks, days and completion.
DayItem someItem(QRandomGenerator& random) {
    // Three titles and three notes, from two characters up to several wrapped lines.
    const QStringList titles{QStringLiteral("买菜"), longTitle, longTitle.repeated(2)};
    const QStringList notes{QString(), QStringLiteral("十点"), longNote};
    // One draw in three makes a birthday, the rest are tasks.
    DayItem item = makeItem(random.bounded(3) == 0 ? ItemKind::birthday : ItemKind::task,
                            titles[int(random.bounded(3))]);
    // Birthdays always get a day and tasks half the time: year 2000–2029, March, day 1–28;
    // otherwise the day from makeItem stays.
    if (item.kind == ItemKind::birthday || random.bounded(2) == 0)
        item.day = Day(2000 + int(random.bounded(30)), 3, 1 + int(random.bounded(28)));
    // Important one time in four; only tasks can be completed, one in three.
    return with(item, notes[int(random.bounded(3))], random.bounded(4) == 0,
                item.kind == ItemKind::task && random.bounded(3) == 0);
}

} // namespace

class RowHeightTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ViewsFixture::prepareApplication(); }

    void estimateIsTheBuiltRowsHeight_data() {
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<bool>("compact");
        // Tasks default to the fixture's today unless a day, or nullopt, is given.
        const auto task = [](const QString& title, std::optional<Day> day = fixtureToday) {
            return makeItem(ItemKind::task, title, day);
        };
        QTest::newRow("short") << task(QStringLiteral("交水费")) << false;
        QTest::newRow("undated") << task(QStringLiteral("读完《人类简史》"), std::nullopt) << false;
        QTest::newRow("completed") << with(task(longTitle), {}, false, true) << false;
        QTest::newRow("long title, important")
            << with(task(longTitle.repeated(3)), {}, true) << false;
        QTest::newRow("compact") << with(task(longTitle.repeated(2)), longNote) << true;
        QTest::newRow("note of one line")
            << with(task(longTitle), QStringLiteral("记得带上相机。")) << false;
        QTest::newRow("long note, cut to two lines") << with(task(longTitle), longNote) << false;
        QTest::newRow("note in lines")
            << with(task(QStringLiteral("买菜")), QStringLiteral("鸡蛋\n牛奶\r\n面包\n")) << false;
        QTest::newRow("title in lines")
            << task(QStringLiteral("第一行\n第二行\n\n第四行")) << false;
        QTest::newRow("anniversary begun")
            << with(makeItem(ItemKind::anniversary, QStringLiteral("结婚纪念日"), Day(2018, 4, 21)),
                    QStringLiteral("订餐厅"))
            << false;
        QTest::newRow("anniversary to come")
            << makeItem(ItemKind::anniversary, QStringLiteral("搬家"), Day(2025, 5, 1)) << false;
        QTest::newRow("birthday, lunar") << [] {
            DayItem item = makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1962, 8, 15));
            item.calendar = CalendarSystem::chinese;
            return item;
        }() << false;
        // Extreme clusters: one letter carrying a million combining marks, and a note letter with
        // three hundred thousand.
        QTest::newRow("a letter under a million marks")
            << with(task(QStringLiteral("a") + QString(1000000, QChar(0x301))),
                    QStringLiteral("n") + QString(300000, QChar(0x308)))
            << false;
        QTest::newRow("ten thousand line breaks")
            << task(QStringLiteral("妈妈") + QString(10000, u'\n')) << false;
    }

    // Builds a real row and demands an exact match with the estimate, not a close one, at three
    // widths.
    void estimateIsTheBuiltRowsHeight() {
        QFETCH(DayItem, item);
        QFETCH(bool, compact);
        ViewsFixture views({item});
        ItemRow row(*views.state, compact);
        row.setItem(item);
        const RowHeightEstimate estimate(compact);
        for (const int width : {420, 613, 887}) {
            const int built = row.heightForWidth(width);
            QCOMPARE(estimate(item, width, views.state->currentDay(), views.state->calendar()),
                     built);
        }
    }

    // Where words move whole onto the next line the count may differ from the layout, by no
    // more than a line of each text.
    void wordsWrapNearlyAsLaidOut() {
        const QFont font = RowMetrics::titleFont(false, false);
        // The estimate is only allowed to differ from the real layout by one line.
        const TextBlockEstimate estimate(font);
        const QString text =
            QStringLiteral("Pay the rent and the internationalization bills ").repeated(6);
        for (const int width : {200, 300, 613}) {
            const TextBlock block(text, font, width);
            QVERIFY2(qAbs(estimate.lines(text, width) - block.lineCount()) <= 1,
                     qPrintable(QStringLiteral("%1 at %2 against %3")
                                    .arg(estimate.lines(text, width))
                                    .arg(width)
                                    .arg(block.lineCount())));
        }
    }

    // Estimates kept for the document's items follow its changes: whatever was edited, added
    // or removed, each one kept is the estimate of the item now at its position.
    void keptEstimatesFollowTheDocument() {
        // A fixed seed makes the 300 random steps the same on every run.
        QRandomGenerator random(7);
        QList<DayItem> items;
        for (int i = 0; i < 60; ++i)
            items << someItem(random);
        ViewsFixture views(items);
        AppState& state = *views.state;
        const RowHeightEstimate estimate(false);
        RowEstimateCache kept(estimate);
        int width = 613;
        for (int step = 0; step < 300; ++step) {
            // Reads the current list each time, so it picks among items as they stand after
            // earlier steps.
            const auto anyItem = [&]() -> const DayItem& {
                return state.items().at(random.bounded(state.items().size()));
            };
            // Eight outcomes: save a new item, edit, remove, toggle important, toggle completed,
            // add two, maybe change width, or no change.
            switch (random.bounded(8)) {
            case 0:
                QVERIFY(state.save(someItem(random)));
                break;
            case 1: {
                DayItem changed = someItem(random);
                // Reusing an existing id turns the save into an edit of that item.
                changed.id = anyItem().id;
                QVERIFY(state.save(changed));
                break;
            }
            case 2:
                state.remove(anyItem());
                break;
            case 3:
                state.toggleImportant(anyItem());
                break;
            case 4:
                state.toggleCompleted(anyItem());
                break;
            case 5:
                QVERIFY(state.addItems({someItem(random), someItem(random)}));
                break;
            case 6:
                // The width flips between 613 and 400 only one time in ten.
                if (random.bounded(10) == 0)
                    width = width == 613 ? 400 : 613;
                break;
            default:
                break; // a look without a change
            }
            const QList<DayItem>& all = state.items();
            const Day today = state.currentDay();
            const Calendar calendar = state.calendar();
            // Called every step, even without a change, with the size, revision, changes, width,
            // day and calendar the cache needs to decide which kept estimates still hold.
            kept.begin(all.size(), state.documentRevision(), state.itemChanges(), width, today,
                       calendar);
            for (qsizetype position = 0; position < all.size(); ++position) {
                const int fresh = estimate(all.at(position), width, today, calendar);
                // A negative value means nothing is kept for this position; any kept value must
                // equal a freshly computed one.
                const int known = kept.known(position);
                QVERIFY2(known < 0 || known == fresh,
                         qPrintable(QStringLiteral("step %1, item %2").arg(step).arg(position)));
                // Some items are looked at, as a list shows some of them.
                if (random.bounded(3) == 0)
                    QCOMPARE(kept(position, all.at(position)), fresh);
            }
        }
        // Lets the writes from the saves finish before the state is destroyed.
        state.waitForWrites();
    }
};

// Runs each private slot as a test under a generated main.
QTEST_MAIN(RowHeightTest)
#include "tst_rowheight.moc"
