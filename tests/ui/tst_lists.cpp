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

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <limits>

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
        QCOMPARE(ahead.list()->contentHeight(), firstLook.list()->contentHeight());
    }
};

QTEST_MAIN(ListsTest)
#include "tst_lists.moc"
