// The list sections keep their order from one look to the next and follow the document's
// changes item by item, as does the count of open tasks; whatever the history, each look must
// give what sorting (and counting) all items afresh gives. Random documents crowded with ties (same
// days, same creation and completion times, lunar dates, completed and undated items) go through
// random edits, section switches, searches typed and erased, and days passing, while orders made
// in the background for the document and day arrive and are taken or dropped.
#include "model/DayLogic.h"
#include "state/AppState.h"
#include "state/ItemChangeLog.h"
#include "state/ItemOrder.h"
#include "state/ItemSearch.h"
#include "state/SectionOrders.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/TestServices.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>
#include <algorithm>

using namespace kelmo;
using namespace kelmo::test;
using namespace Qt::StringLiterals;

namespace {

// Few letters, so that searches match some items and not others, with Chinese, case, and
// accents both precomposed and as combining marks.
const QStringList letters{u"买"_s, u"菜"_s, u"a"_s, u"A"_s, u"e"_s, u"é"_s, u"\u0301"_s, u"b"_s};

QString someText(QRandomGenerator& random, int longest) {
    QString text;
    const int length = 1 + int(random.bounded(longest));
    for (int i = 0; i < length; ++i)
        text += letters[int(random.bounded(qsizetype(letters.size())))];
    return text.trimmed().isEmpty() ? u"买"_s : text;
}

DayItem someItem(QRandomGenerator& random) {
    static const QList<ItemKind> kinds{ItemKind::task, ItemKind::task, ItemKind::birthday,
                                       ItemKind::anniversary};
    const ItemKind kind = kinds[int(random.bounded(4))];
    std::optional<Day> day;
    if (kind != ItemKind::task || random.bounded(3) != 0) {
        // Around the fixture's today (10 March 2025), and some years before it.
        const int year = kind == ItemKind::task ? 2025 : 1990 + int(random.bounded(3)) * 10;
        day = Day(year, 3, 7 + int(random.bounded(8)));
    }
    // Few creation times: many ties that only the stored order settles.
    DayItem item = makeItem(kind, someText(random, 3), day, 100 + int(random.bounded(4)));
    if (random.bounded(4) == 0)
        item.important = true;
    if (kind != ItemKind::task && random.bounded(3) == 0)
        item = lunar(item);
    if (kind == ItemKind::task && random.bounded(3) == 0)
        item = completed(item, 500 + int(random.bounded(3)));
    if (random.bounded(3) == 0)
        item.note = someText(random, 4);
    return item;
}

// What the list of the state's section is, made from all items: the section's items that the
// search matches, by completion (latest first) or by mark, next occurrence and creation, ties in
// stored order.
QList<QUuid> listedAfresh(const AppState& state) {
    const Calendar calendar = state.calendar();
    const Day today = state.currentDay();
    const ItemSearch search(state.query());
    const AppSection section = state.section();
    QList<DayItem> listed;
    for (const DayItem& item : state.items()) {
        const bool task = item.kind == ItemKind::task;
        const bool inSection = section == AppSection::tasks       ? task && !item.isCompleted()
                               : section == AppSection::completed ? task && item.isCompleted()
                                                                  : !task;
        if (inSection && search.matches(item))
            listed << item;
    }
    if (section == AppSection::completed) {
        std::stable_sort(listed.begin(), listed.end(), [](const DayItem& a, const DayItem& b) {
            return a.completedAt.value_or(-1e300) > b.completedAt.value_or(-1e300);
        });
    } else {
        const auto next = [&](const DayItem& item) {
            return DayLogic::nextOccurrence(item, today, calendar);
        };
        std::stable_sort(listed.begin(), listed.end(), [&](const DayItem& a, const DayItem& b) {
            if (a.important != b.important)
                return a.important;
            const std::optional<Day> nextA = next(a);
            const std::optional<Day> nextB = next(b);
            if (nextA.has_value() != nextB.has_value())
                return nextA.has_value();
            if (nextA && *nextA != *nextB)
                return *nextA < *nextB;
            return a.createdAt < b.createdAt;
        });
    }
    QList<QUuid> ids;
    for (const DayItem& item : listed)
        ids << item.id;
    return ids;
}

QList<QUuid> listedNow(const AppState& state) {
    QList<QUuid> ids;
    for (const DayItem& item : state.visibleItems())
        ids << item.id;
    return ids;
}

} // namespace

class AppStateListOrderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyLookAgreesWithSortingAfresh_data() {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {1u, 17u, 2024u, 90001u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void everyLookAgreesWithSortingAfresh() {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        StateFixture fixture;
        DayDocument document;
        for (int i = 0; i < 120; ++i)
            document.items << someItem(random);
        fixture.store(document);
        AppState state(fixture.services());
        state.setSection(AppSection::tasks);

        const auto anyItem = [&]() -> const DayItem& {
            return state.items().at(random.bounded(state.items().size()));
        };
        QString history;
        for (int step = 0; step < 500; ++step) {
            switch (random.bounded(14)) {
            case 0:
                history += u" new"_s;
                QVERIFY(state.save(someItem(random)));
                break;
            case 1: {
                // Another title, day, mark, kind or completion of the same item.
                DayItem changed = someItem(random);
                changed.id = anyItem().id;
                history += u" change"_s;
                QVERIFY(state.save(changed));
                break;
            }
            case 2:
                history += u" remove"_s;
                state.remove(anyItem());
                break;
            case 3:
            case 4:
                history += u" important"_s;
                state.toggleImportant(anyItem());
                break;
            case 5:
            case 6:
                history += u" complete"_s;
                state.toggleCompleted(anyItem());
                break;
            case 7: {
                // An import: a few items, or more than are followed one by one.
                QList<DayItem> added;
                const int count = random.bounded(4) == 0 ? 20 : 1 + int(random.bounded(3));
                for (int i = 0; i < count; ++i)
                    added << someItem(random);
                history += u" import"_s;
                QVERIFY(state.addItems(added));
                break;
            }
            case 8:
                if (random.bounded(8) == 0) {
                    history += u" next-day"_s;
                    fixture.setLocalNow(QDateTime(
                        state.currentDay().date(state.calendar())->date().addDays(1), QTime(8, 0)));
                    state.refreshDay();
                }
                break;
            case 9:
            case 10:
                history += u" type"_s;
                state.setQuery(state.query() + letters[int(random.bounded(8))]);
                break;
            case 11:
                history += u" erase"_s;
                state.setQuery(state.query().chopped(std::min<qsizetype>(1, state.query().size())));
                break;
            case 12:
                // The orders made in the background (after the load or a day passing) are
                // ready; they are taken, or dropped as no longer holding, when events are
                // next processed, some steps later.
                history += u" prepared"_s;
                state.waitForPreparedOrders();
                break;
            case 13:
                history += u" events"_s;
                QCoreApplication::processEvents();
                break;
            default:
                break;
            }
            // One section looked at a time: the others fall several changes behind.
            static const QList<AppSection> sections{AppSection::tasks, AppSection::anniversaries,
                                                    AppSection::completed};
            if (random.bounded(3) == 0) {
                state.setSection(sections[int(random.bounded(3))]);
                if (random.bounded(2) == 0)
                    state.setQuery(QString());
            }
            const auto openTasks = std::ranges::count_if(state.items(), [](const DayItem& item) {
                return item.kind == ItemKind::task && !item.isCompleted();
            });
            QCOMPARE(state.openTaskCount(), openTasks);
            const QList<QUuid> expected = listedAfresh(state);
            if (listedNow(state) != expected)
                QFAIL(qPrintable(u"step %1, %2, query \"%3\", after:%4"_s.arg(step).arg(
                    rawValue(state.section()), state.query(), history)));
            if (history.size() > 200)
                history = history.right(200);
        }
        state.waitForWrites();
    }

    // An order made elsewhere for a revision and day is kept only while it still holds for the
    // document, day and calendar of the look, and nothing kept is as recent; once kept, the
    // next look follows it to the present document.
    void aPreparedOrderIsTakenOnlyWhileItHolds_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing") << u"nothing"_s << true;
        QTest::newRow("a few edits") << u"edits"_s << true;
        QTest::newRow("many edits") << u"many edits"_s << false;
        QTest::newRow("a whole new document") << u"new document"_s << false;
        QTest::newRow("a day passed") << u"next day"_s << false;
        QTest::newRow("another zone") << u"other zone"_s << false;
        QTest::newRow("looked at since") << u"looked"_s << false;
        QTest::newRow("looked at an older document") << u"looked before"_s << true;
    }
    void aPreparedOrderIsTakenOnlyWhileItHolds() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, taken);
        QRandomGenerator random(7);
        QList<DayItem> items;
        for (int i = 0; i < 60; ++i)
            items << someItem(random);
        Calendar calendar(QTimeZone("Asia/Shanghai"));
        Day today(2025, 3, 10);
        ItemChangeLog log;
        quint64 revision = 1;
        log.restart(revision);
        SectionOrders orders;
        const ItemSearch all{QString()};
        const auto look = [&] {
            return orders.positions(items, revision, log, AppSection::anniversaries, all, today,
                                    calendar);
        };
        const auto edit = [&](int count) {
            for (int i = 0; i < count; ++i) {
                std::vector<ItemChange> changes;
                if (i % 3 == 0) {
                    items.insert(5, someItem(random));
                    changes.push_back({ItemChange::Kind::added, 5});
                } else if (i % 3 == 1) {
                    items.removeAt(9);
                    changes.push_back({ItemChange::Kind::removed, 9});
                } else {
                    DayItem changed = someItem(random);
                    changed.id = items.at(2).id;
                    items[2] = changed;
                    changes.push_back({ItemChange::Kind::changed, 2});
                }
                log.record(++revision, changes);
            }
        };
        if (meanwhile == u"looked before"_s) {
            look();
            edit(2);
        }

        SectionOrders::Order prepared =
            SectionOrders::made(items, revision, AppSection::anniversaries, today, calendar);
        QVERIFY(prepared.valid);
        if (meanwhile == u"edits"_s)
            edit(3);
        else if (meanwhile == u"many edits"_s)
            edit(20);
        else if (meanwhile == u"new document"_s)
            log.restart(++revision);
        else if (meanwhile == u"next day"_s)
            today = Day(2025, 3, 11);
        else if (meanwhile == u"other zone"_s)
            calendar = Calendar(QTimeZone("America/New_York"));
        else if (meanwhile == u"looked"_s)
            look();

        QCOMPARE(orders.take(AppSection::anniversaries, std::move(prepared), revision, log, today,
                             calendar),
                 taken);
        // Whatever became of it, the look is the one sorting afresh gives.
        std::vector<qsizetype> listed;
        for (qsizetype position = 0; position < items.size(); ++position) {
            if (items.at(position).kind != ItemKind::task)
                listed.push_back(position);
        }
        QCOMPARE(look(), ItemOrder::orderByImportanceAndNextOccurrence(items, std::move(listed),
                                                                       today, calendar));
    }

    // A search whose query holds a shorter one is looked for among that one's matches; this
    // holds only where every text matching the longer query matches the shorter one.
    void narrowing_data() {
        QTest::addColumn<QString>("wider");
        QTest::addColumn<QString>("narrower");
        QTest::addColumn<bool>("narrows");
        QTest::newRow("typed after") << u"买"_s << u"买菜"_s << true;
        QTest::newRow("typed before") << u"菜"_s << u"买菜"_s << true;
        QTest::newRow("from nothing") << QString() << u"买"_s << true;
        QTest::newRow("the same") << u"Ab"_s << u"ab"_s << true;
        QTest::newRow("other") << u"买"_s << u"菜"_s << false;
        QTest::newRow("erased") << u"买菜"_s << u"买"_s << false;
        QTest::newRow("case") << u"a"_s << u"AB"_s << true;
        // A mark typed after a letter makes another letter of it.
        QTest::newRow("accent composes") << u"e"_s << u"e\u0301"_s << false;
        QTest::newRow("mark without a letter of its own") << u"q"_s << u"q\u0301"_s << false;
        QTest::newRow("mark that stays") << u"q\u0301"_s << u"q\u0301x"_s << true;
        QTest::newRow("letter before the mark") << u"x"_s << u"xq\u0301"_s << true;
    }
    void narrowing() {
        QFETCH(QString, wider);
        QFETCH(QString, narrower);
        QFETCH(bool, narrows);
        const ItemSearch longer(narrower);
        const ItemSearch shorter(wider);
        QCOMPARE(longer.narrows(shorter), narrows);
        if (!narrows)
            return;
        // What it promises, on texts that hold the queries in every way.
        const QStringList texts{u"买菜"_s,     u"买"_s,        u"AB"_s,  u"xq\u0301"_s,
                                u"q\u0301x"_s, u"xq\u0301x"_s, u"ab"_s,  u"é"_s,
                                u"e\u0301"_s,  u"xq"_s,        u"Ab c"_s};
        for (const QString& text : texts) {
            const DayItem item = makeItem(ItemKind::task, text);
            if (longer.matches(item))
                QVERIFY2(shorter.matches(item), qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(AppStateListOrderTest)
#include "tst_app_state_list_order.moc"
