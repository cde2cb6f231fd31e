#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/ViewsFixture.h"
#include "ui/lists/EmptyState.h"
#include "ui/lists/InkLabel.h"
#include "ui/lists/ItemListView.h"
#include "ui/lists/ItemRow.h"
#include "ui/lists/ListContent.h"
#include "ui/lists/ListEmptyState.h"
#include "ui/lists/PlainButton.h"
#include "ui/lists/RowHeightEstimate.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

using namespace kelmo;
using namespace kelmo::test;
using namespace kelmo::ui;

Q_DECLARE_METATYPE(kelmo::AppSection)

namespace {

QList<DayItem> manyTasks(int count) {
    QList<DayItem> items;
    for (int i = 0; i < count; ++i) {
        DayItem item = makeItem(ItemKind::task, QStringLiteral("第 %1 件小事").arg(i),
                                Day(2025, 4, 1), 1000 + i);
        if (i % 7 == 0)
            item.note = QStringLiteral("备注 %1").arg(i);
        if (i % 11 == 0)
            item.title += QStringLiteral("，一个很长的标题").repeated(8);
        items << item;
    }
    return items;
}

// A list section shown at the size of the main window's content area.
struct ListView {
    explicit ListView(const QList<DayItem>& items = {}, AppSection section = AppSection::tasks)
        : views(items) {
        views.state->setSection(section);
        view = std::make_unique<ListContent>(*views.state);
        ViewsFixture::showAt(*view, QSize(955, 660));
    }
    AppState& state() const { return *views.state; }
    ItemListView* list() const { return view->list(); }
    QStringList titles() const {
        QStringList titles;
        for (const DayItem& item : list()->items())
            titles << item.title;
        return titles;
    }

    ViewsFixture views;
    std::unique_ptr<ListContent> view;
};

} // namespace

class ListsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ViewsFixture::prepareApplication(); }

    void emptyStateChoice_data() {
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("action");
        const QString none;
        QTest::newRow("tasks") << AppSection::tasks << none << QStringLiteral("暂时没有待办")
                               << QStringLiteral("checklist") << QStringLiteral("新建");
        QTest::newRow("anniversaries")
            << AppSection::anniversaries << none << QStringLiteral("记下一个特别的日子")
            << QStringLiteral("gift") << QStringLiteral("新建");
        QTest::newRow("completed")
            << AppSection::completed << none << QStringLiteral("还没有已完成的小事")
            << QStringLiteral("checkmark.circle") << none;
        QTest::newRow("search in completed")
            << AppSection::completed << QStringLiteral("猫") << QStringLiteral("没有找到相关记录")
            << QStringLiteral("magnifyingglass") << none;
        QTest::newRow("search of blanks")
            << AppSection::tasks << QStringLiteral(" ") << QStringLiteral("没有找到相关记录")
            << QStringLiteral("magnifyingglass") << none;
    }
    void emptyStateChoice() {
        QFETCH(AppSection, section);
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(QString, action);
        const EmptyStateContent content = listEmptyState(section, query);
        QCOMPARE(content.title, title);
        QCOMPARE(content.symbol, symbol);
        QCOMPARE(content.action.value_or(QString()), action);

        // The section shows it, with its button only when it has an action.
        ListView view({}, section);
        view.state().setQuery(query);
        ViewsFixture::settle();
        QVERIFY(view.view->showsEmptyState());
        EmptyState* empty = view.view->emptyState();
        QCOMPARE(empty->content(), content);
        QCOMPARE(empty->titleLabel()->text(), title);
        QCOMPARE(empty->actionButton()->isVisible(), !action.isEmpty());
        // 34 of padding and 70 above, across the full width.
        QCOMPARE(empty->mapTo(view.view.get(), QPoint(0, 0)), QPoint(34, 34 + 70));
        QCOMPARE(empty->width(), 955 - 2 * 34);
    }

    void newButtonCreatesTheSectionsKind_data() {
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hasDay");
        QTest::newRow("tasks") << AppSection::tasks << int(ItemKind::task) << false;
        // A new anniversary takes the selected day, by the rule of newItem.
        QTest::newRow("anniversaries")
            << AppSection::anniversaries << int(ItemKind::anniversary) << true;
    }
    void newButtonCreatesTheSectionsKind() {
        QFETCH(AppSection, section);
        QFETCH(int, kind);
        QFETCH(bool, hasDay);
        ListView view({}, section);
        QTest::mouseClick(view.view->emptyState()->actionButton(), Qt::LeftButton);
        QVERIFY(view.state().showingEditor());
        QCOMPARE(int(view.state().editing()->kind), kind);
        QCOMPARE(view.state().editing()->day.has_value(), hasDay);
        if (hasDay)
            QCOMPARE(*view.state().editing()->day, fixtureToday);
    }

    void readOnlyNewButtonOpensNothing() {
        ViewsFixture views;
        views.fixture.storeBytes("not json");
        AppState state(views.fixture.services());
        state.setSection(AppSection::tasks);
        ListContent view(state);
        ViewsFixture::showAt(view, QSize(955, 660));
        QVERIFY(view.emptyState()->actionButton()->isVisible());
        QTest::mouseClick(view.emptyState()->actionButton(), Qt::LeftButton);
        QVERIFY(!state.showingEditor());
    }

    void sectionsListTheirItems() {
        DayItem done = makeItem(ItemKind::task, QStringLiteral("已完成"), Day(2025, 3, 1));
        done.completedAt = 760000000.0;
        ListView view({
            makeItem(ItemKind::task, QStringLiteral("晚一点"), Day(2025, 3, 20), 100),
            makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1960, 3, 20)),
            makeItem(ItemKind::task, QStringLiteral("早一点"), Day(2025, 3, 16), 200),
            done,
        });
        QCOMPARE(view.titles(), (QStringList{QStringLiteral("早一点"), QStringLiteral("晚一点")}));
        QVERIFY(!view.view->showsEmptyState());

        view.state().setSection(AppSection::anniversaries);
        ViewsFixture::settle();
        QCOMPARE(view.titles(), QStringList{QStringLiteral("妈妈")});
        view.state().setSection(AppSection::completed);
        ViewsFixture::settle();
        QCOMPARE(view.titles(), QStringList{QStringLiteral("已完成")});

        // A search switches to the empty state at once, and back.
        view.state().setQuery(QStringLiteral("没有这个"));
        ViewsFixture::settle();
        QVERIFY(view.view->showsEmptyState());
        view.state().setQuery(QString());
        ViewsFixture::settle();
        QVERIFY(!view.view->showsEmptyState());
    }

    void rowsAndDividersLayOutInOrder() {
        ListView view(manyTasks(3));
        const QList<ItemRow*> rows = view.list()->builtRows();
        QCOMPARE(rows.size(), 3);
        // 34 of padding, each row followed by 15, a one-pixel divider and 15, the last too.
        int y = 34;
        for (ItemRow* row : rows) {
            QCOMPARE(row->geometry().top(), y);
            QCOMPARE(row->geometry().left(), 34);
            QCOMPARE(row->width(), view.list()->viewport()->width() - 2 * 34);
            QCOMPARE(row->height(), row->heightForWidth(row->width()));
            y += row->height() + 15 + 1 + 15;
        }
        QCOMPARE(view.list()->contentHeight(), y + 34);
        // The divider after the last row is drawn.
        const QImage image = view.list()->viewport()->grab().toImage();
        const int lastDivider = rows.last()->geometry().bottom() + 1 + 15;
        const QColor background = image.pixelColor(200, lastDivider - 3);
        QVERIFY(image.pixelColor(200, lastDivider) != background);
        QCOMPARE(image.pixelColor(200, lastDivider + 2), background);
    }

    void rowsAreBuiltOnlyForTheScreen() {
        ListView view(manyTasks(2000));
        QCOMPARE(view.list()->items().size(), 2000);
        const QList<ItemRow*> rows = view.list()->builtRows();
        QVERIFY(!rows.isEmpty());
        QVERIFY2(rows.size() < 20, qPrintable(QString::number(rows.size())));
        QCOMPARE(view.list()->viewport()->findChildren<ItemRow*>().size(), rows.size());

        // The scroll bar lies in the padding: rows (and their dividers) keep the width they
        // have without it, ending where the top bar's rule ends.
        QScrollBar* bar = view.list()->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(view.list()->viewport()->width(), view.list()->width());
        for (ItemRow* row : rows)
            QCOMPARE(row->width(), view.list()->width() - 2 * 34);

        // Scrolling to the end brings the last items, on rows recycled from the top.
        bar->setValue(bar->maximum());
        ViewsFixture::settle();
        bar->setValue(bar->maximum()); // the measured heights may have moved the end
        ViewsFixture::settle();
        const QList<ItemRow*> last = view.list()->builtRows();
        QCOMPARE(last.last()->item().title, view.titles().last());
        QVERIFY(view.list()->viewport()->findChildren<ItemRow*>().size() < 40);
        // The last row ends 15 + 1 + 15 + 34 above the end of the content.
        const ItemRow* bottom = last.last();
        QCOMPARE(bottom->geometry().bottom() + 1 + 15 + 1 + 15 + 34,
                 view.list()->viewport()->height());

        // Rows on screen never overlap and keep the items' order.
        int previousBottom = std::numeric_limits<int>::min();
        int previousIndex = -1;
        for (ItemRow* row : last) {
            const int index = view.list()->items().indexOf(row->item());
            QVERIFY(index > previousIndex);
            QVERIFY2(row->geometry().top() > previousBottom,
                     qPrintable(QStringLiteral("%1 at %2..%3 after %4, hint %5")
                                    .arg(index)
                                    .arg(row->geometry().top())
                                    .arg(row->geometry().bottom())
                                    .arg(previousBottom)
                                    .arg(row->heightForWidth(row->width()))));
            previousIndex = index;
            previousBottom = row->geometry().bottom();
        }
    }

    // After a single scroll anywhere in a list of rows of many heights, the rows built fill the
    // view edge to edge, end to end with their dividers between, with one row beyond each edge;
    // at the end, the last row sits at the bottom of the view.
    void rowsFillTheViewWhereverTheyScroll() {
        QList<DayItem> items;
        for (int i = 0; i < 400; ++i) {
            DayItem item = makeItem(ItemKind::task,
                                    QStringLiteral("Call the plumber about the kitchen sink %1 ")
                                        .arg(i)
                                        .repeated(1 + i % 4),
                                    Day(2025, 4, 1), 1000 + i);
            if (i % 3 == 0)
                item.note = QStringLiteral("Bring the internationalization notes ").repeated(i % 9);
            items << item;
        }
        ListView view(items);
        QScrollBar* bar = view.list()->verticalScrollBar();
        const int viewHeight = view.list()->viewport()->height();
        for (const int share : {2, 1, 3, 0}) {
            bar->setValue(share == 0 ? bar->maximum() : bar->maximum() * share / 4);
            ViewsFixture::settle();
            const QList<ItemRow*> rows = view.list()->builtRows();
            QVERIFY(rows.size() >= 3);
            // One row beyond each edge of the view, so that Tab can reach it.
            QVERIFY(rows.at(1)->geometry().top() <= 0);
            for (qsizetype i = 1; i < rows.size(); ++i)
                QCOMPARE(rows.at(i)->geometry().top(), rows.at(i - 1)->geometry().bottom() + 32);
            if (share == 0) {
                QCOMPARE(rows.last()->item().id, view.list()->items().last().id);
                QCOMPARE(rows.last()->geometry().bottom() + 1 + 15 + 1 + 15 + 34, viewHeight);
            } else {
                QVERIFY(rows.last()->geometry().top() >= viewHeight);
            }
        }
    }

    void changingTheSectionStartsAtTheTop() {
        QList<DayItem> items = manyTasks(300);
        for (int i = 0; i < 300; ++i)
            items << makeItem(ItemKind::birthday, QStringLiteral("生日 %1").arg(i),
                              Day(1990, 1 + i % 12, 1 + i % 28));
        ListView view(items);
        QScrollBar* bar = view.list()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        ViewsFixture::settle();
        QVERIFY(bar->value() > 0);

        // A change of the items keeps the item at the top where it was.
        const QString top = view.list()->builtRows().at(1)->item().title;
        view.state().save(makeItem(ItemKind::task, QStringLiteral("新的"), Day(2025, 3, 16)));
        ViewsFixture::settle();
        QCOMPARE(view.list()->builtRows().at(1)->item().title, top);

        view.state().setSection(AppSection::anniversaries);
        ViewsFixture::settle();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(view.list()->builtRows().first()->item().kind, ItemKind::birthday);
    }

    void tabWalksThroughTheRowsAndScrolls() {
        ListView view(manyTasks(60));
        view.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.view.get()));
        QList<ItemRow*> rows = view.list()->builtRows();
        rows.first()->completionButton()->setFocus(Qt::TabFocusReason);
        QStringList reached;
        QScrollBar* bar = view.list()->verticalScrollBar();
        for (int i = 0; i < 3 * 25; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ViewsFixture::settle();
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            // The focused control is always on screen.
            const QRect onScreen(focus->mapTo(view.list()->viewport(), QPoint(0, 0)),
                                 focus->size());
            QVERIFY(view.list()->viewport()->rect().contains(onScreen));
            for (ItemRow* row : view.list()->builtRows()) {
                if (row->isAncestorOf(focus) && !reached.contains(row->item().title))
                    reached << row->item().title;
            }
        }
        QVERIFY(bar->value() > 0);
        QCOMPARE(reached, view.titles().mid(0, reached.size()));
        QVERIFY(reached.size() >= 20);
    }

    // Between a change of the items and the list's refresh on the next turn of the event loop
    // (a scroll can come in between), the rows on screen stay as they were; then the list
    // shows the items as they are.
    void rowsWaitForTheRefreshAfterAChange() {
        ListView view(manyTasks(300));
        QScrollBar* bar = view.list()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        ViewsFixture::settle();
        QStringList before;
        for (const ItemRow* row : view.list()->builtRows())
            before << row->item().title;

        const DayItem first = view.state().items().first();
        view.state().remove(first);
        bar->setValue(bar->value() + 2 * bar->pageStep());
        QStringList waiting;
        for (const ItemRow* row : view.list()->builtRows())
            waiting << row->item().title;
        QCOMPARE(waiting, before);

        ViewsFixture::settle();
        QStringList expected;
        for (const DayItem& item : view.state().visibleItems())
            expected << item.title;
        QCOMPARE(view.titles(), expected);
        QVERIFY(!view.titles().contains(first.title));
        for (const ItemRow* row : view.list()->builtRows())
            QVERIFY(expected.contains(row->item().title));
    }

    void hiddenListCatchesUpWhenShown() {
        ListView view(manyTasks(2));
        view.view->hide();
        view.state().save(makeItem(ItemKind::task, QStringLiteral("隐藏时加的"), Day(2025, 3, 16)));
        ViewsFixture::settle();
        view.view->show();
        ViewsFixture::settle();
        QCOMPARE(view.titles().first(), QStringLiteral("隐藏时加的"));
    }

    // While nothing else happens, a list shown from the document estimates the rows of the
    // document's other items a slice at a time and then stops; another section looked at
    // after that is as tall as a first look at it makes it.
    void rowsOfOtherSectionsAreEstimatedAhead() {
        QList<DayItem> items = manyTasks(3000);
        for (qsizetype i = 0; i < items.size(); i += 3)
            items[i] = completed(items[i], 760000000.0 + double(i));
        ListView ahead(items);
        QTRY_VERIFY(!ahead.list()->estimatingAhead());
        ahead.state().setSection(AppSection::completed);
        ViewsFixture::settle();
        QVERIFY(ahead.list()->count() == 1000);

        const ListView firstLook(items, AppSection::completed);
        settleAll(*firstLook.list());
        QCOMPARE(ahead.list()->contentHeight(), firstLook.list()->contentHeight());
    }

    // A long list looked at for the first time counts most of its rows at a provisional height
    // and estimates them while idle, a slice at a time. Whatever comes in between (scrolling,
    // a dragged scroll bar, Tab, edits, searches, other sections, another width) the rows on
    // screen are laid out as built, an idle slice moves nothing on screen, the end of the list
    // can be reached, and the settled list is as tall as its rows' estimates.
    void aLongListSettlesWhileIdleWithoutMovingWhatIsShown_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("words"); // titles that wrap at words, which estimates may miss
        QTest::newRow("chinese, seed 1") << 1u << false;
        QTest::newRow("chinese, seed 2") << 2u << false;
        QTest::newRow("words") << 3u << true;
    }
    void aLongListSettlesWhileIdleWithoutMovingWhatIsShown() {
        QFETCH(quint32, seed);
        QFETCH(bool, words);
        QRandomGenerator random(seed);
        // Titles of words, each one the estimate counts a line off at the list's first width
        // (a row built while the list settles keeps the height it was built with).
        QStringList wrapped;
        if (words) {
            const ViewsFixture probe;
            const RowHeightEstimate estimate(false);
            const QStringList some{QStringLiteral("pay"), QStringLiteral("the"),
                                   QStringLiteral("internationalization"),
                                   QStringLiteral("counterrevolutionaries"),
                                   QStringLiteral("bills")};
            for (int tries = 0; wrapped.size() < 12 && tries < 5000; ++tries) {
                QString text = QString::number(tries);
                for (int word = int(random.bounded(3, 9)); word > 0; --word)
                    text += QLatin1Char(' ') + some[random.bounded(some.size())];
                const DayItem item = makeItem(ItemKind::task, text);
                ItemRow row(*probe.state, false);
                row.setItem(item);
                if (row.heightForWidth(887) !=
                    estimate(item, 887, probe.state->currentDay(), probe.state->calendar()))
                    wrapped << text;
            }
            QCOMPARE(wrapped.size(), 12);
        }
        const auto title = [&](int i) {
            return words ? wrapped[random.bounded(wrapped.size())]
                         : QStringLiteral("第 %1 件小事").arg(i) +
                               QStringLiteral("，一个很长的标题").repeated(int(random.bounded(12)));
        };
        const auto someItem = [&](int i) {
            const bool task = random.bounded(4) != 0;
            DayItem item = makeItem(task ? ItemKind::task : ItemKind::anniversary, title(i),
                                    Day(2020 + int(random.bounded(8)), 4, 1), 1000 + i);
            if (random.bounded(3) == 0)
                item.note = QStringLiteral("备注").repeated(1 + int(random.bounded(60)));
            if (task && random.bounded(3) == 0)
                item = completed(item, 760000000.0 + double(i));
            return item;
        };
        QList<DayItem> items;
        for (int i = 0; i < 2500; ++i)
            items << someItem(i);

        ViewsFixture views(items);
        AppState& state = *views.state;
        state.setSection(AppSection::tasks);
        ListContent content(state);
        ItemListView& list = *content.list();
        list.setIdleSlice(std::chrono::nanoseconds(0)); // one stride a turn
        ViewsFixture::showAt(content, QSize(955, 660));
        content.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&content));
        QVERIFY(list.settling());

        QScrollBar* bar = list.verticalScrollBar();
        const auto shown = [&] {
            QList<std::pair<QUuid, QRect>> rows;
            for (const ItemRow* row : list.builtRows())
                rows.append({row->item().id, row->geometry()});
            return rows;
        };
        for (int step = 0; step < 160; ++step) {
            const QString at = QStringLiteral("seed %1, step %2").arg(seed).arg(step);
            const bool shows = list.count() > 0 && !content.showsEmptyState();
            // First a jump while the list is still settling, then anything.
            switch (step == 0 ? 1 : random.bounded(14)) {
            case 0:
                bar->setValue(bar->value() + int(random.bounded(-2, 3)) * bar->pageStep() / 3);
                break;
            case 1:
                // A jump, a moment, and a look around there.
                bar->setValue(int(random.bounded(bar->maximum() + 1)));
                ViewsFixture::settle();
                bar->setValue(bar->value() + 1);
                break;
            case 2: {
                if (!shows)
                    break;
                // The end can be reached at any time: the rows there are measured as they come.
                bar->setValue(bar->maximum());
                ViewsFixture::settle();
                bar->setValue(bar->maximum());
                ViewsFixture::settle();
                const QList<ItemRow*> rows = list.builtRows();
                QVERIFY2(rows.last()->item().id == list.items().last().id, qPrintable(at));
                QVERIFY2(rows.last()->geometry().bottom() + 1 + 15 + 1 + 15 + 34 ==
                             list.viewport()->height(),
                         qPrintable(at));
                break;
            }
            case 3: {
                // Dragged, the scroll bar stays under the pointer: the list waits until let go.
                bar->setSliderDown(true);
                bar->setValue(int(random.bounded(bar->maximum() + 1)));
                ViewsFixture::settle();
                const int maximum = bar->maximum();
                const int value = bar->value();
                for (int turn = 0; turn < 3; ++turn)
                    QCoreApplication::processEvents();
                QVERIFY2(bar->maximum() == maximum && bar->value() == value, qPrintable(at));
                bar->setSliderDown(false);
                break;
            }
            case 4: {
                if (!shows)
                    break;
                // Tab goes on to the next row and keeps it in view.
                const QList<ItemRow*> rows = list.builtRows();
                rows.at(std::min<qsizetype>(1, rows.size() - 1))
                    ->focusChain()
                    .first()
                    ->setFocus(Qt::TabFocusReason);
                for (int key = 0; key < 4; ++key) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    ViewsFixture::settle();
                    QWidget* focus = QApplication::focusWidget();
                    QVERIFY2(focus && list.viewport()->isAncestorOf(focus), qPrintable(at));
                    const QRect onScreen(focus->mapTo(list.viewport(), QPoint(0, 0)),
                                         focus->size());
                    QVERIFY2(list.viewport()->rect().contains(onScreen), qPrintable(at));
                }
                break;
            }
            case 5: {
                DayItem changed = someItem(int(random.bounded(5000)));
                if (random.bounded(2) == 0)
                    changed.id = state.items().at(random.bounded(state.items().size())).id;
                QVERIFY2(state.save(changed), qPrintable(at));
                break;
            }
            case 6: {
                const QStringList queries{QString(), QString(), QStringLiteral("1"),
                                          QStringLiteral("小事"), QStringLiteral("notes 2")};
                state.setQuery(queries[random.bounded(queries.size())]);
                break;
            }
            case 7: {
                const AppSection sections[] = {AppSection::tasks, AppSection::anniversaries,
                                               AppSection::completed};
                state.setSection(sections[random.bounded(3)]);
                break;
            }
            case 8:
            case 9: {
                // At another width all estimates are made again; the row at the top of the
                // view starts where it did unless the end of the list comes into view.
                const auto atTop = [&]() -> const ItemRow* {
                    const ItemRow* top = nullptr;
                    for (const ItemRow* row : list.builtRows()) {
                        if (!top || row->geometry().top() <= 0)
                            top = row;
                    }
                    return top;
                };
                const ItemRow* top = shows ? atTop() : nullptr;
                const std::optional<std::pair<QUuid, int>> before =
                    top ? std::optional(std::pair(top->item().id, top->geometry().top()))
                        : std::nullopt;
                content.window()->resize(content.width() == 955 ? 700 : 955, 660);
                ViewsFixture::settle();
                const QList<ItemRow*> rows = list.builtRows();
                if (before && rows.last()->item().id != list.items().last().id) {
                    QVERIFY2(std::any_of(rows.begin(), rows.end(),
                                         [&](const ItemRow* row) {
                                             return row->item().id == before->first &&
                                                    row->geometry().top() == before->second;
                                         }),
                             qPrintable(at));
                }
                break;
            }
            default: {
                // Nothing but idle time: nothing on screen moves.
                ViewsFixture::settle();
                const auto before = shown();
                QCoreApplication::processEvents();
                QVERIFY2(shown() == before, qPrintable(at));
                break;
            }
            }
            ViewsFixture::settle();
            QVERIFY2(laidOut(list), qPrintable(at));
        }
        settleAll(list);
        QVERIFY(!list.settling());
        // Page by page, every row comes into view laid out as built.
        for (int page = 0; page <= bar->maximum() / bar->pageStep() + 1; ++page) {
            bar->setValue(page * bar->pageStep());
            ViewsFixture::settle();
            QVERIFY2(laidOut(list),
                     qPrintable(QStringLiteral("seed %1, page %2").arg(seed).arg(page)));
        }
        if (!words) {
            // Every row's estimate is its built height: the list is as tall as they make it.
            const RowHeightEstimate estimate(false);
            const int rowWidth = list.viewport()->width() - 2 * 34;
            int height = 2 * 34;
            for (const DayItem& item : list.items())
                height += estimate(item, rowWidth, state.currentDay(), state.calendar()) + 31;
            QCOMPARE(list.contentHeight(), height);
        }
        state.waitForWrites();
    }

private:
    // Whether the rows built lie end to end with their dividers between, as tall as built,
    // from one above the view to one below it (or the ends of the list).
    static bool laidOut(const ItemListView& list) {
        if (!list.isVisible()) // the section shows its empty state
            return true;
        const QList<ItemRow*> rows = list.builtRows();
        if (list.count() == 0)
            return rows.isEmpty();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i)->height() != rows.at(i)->heightForWidth(rows.at(i)->width()))
                return false;
            if (i > 0 && rows.at(i)->geometry().top() != rows.at(i - 1)->geometry().bottom() + 32)
                return false;
        }
        const int scroll = list.verticalScrollBar()->value();
        return (rows.first()->geometry().top() <= 34 - scroll ||
                (rows.size() > 1 && rows.at(1)->geometry().top() <= 0)) &&
               (rows.last()->item().id == list.items().last().id ||
                rows.last()->geometry().top() >= list.viewport()->height());
    }

    // Lets the list finish its idle work, turn by turn.
    static void settleAll(ItemListView& list) {
        for (int turn = 0; turn < 100000 && list.estimatingAhead(); ++turn)
            QCoreApplication::processEvents();
        QVERIFY(!list.estimatingAhead());
    }
};

QTEST_MAIN(ListsTest)
#include "tst_lists.moc"
