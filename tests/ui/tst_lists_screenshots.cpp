// Writes pictures of the calendar and list sections, light and dark, into the folder named by
// KELMO_SCREENSHOT_DIR, for looking at them. Without that variable the test does nothing.
#include "support/ItemFactory.h"
#include "support/ViewsFixture.h"
#include "ui/calendar/CalendarContent.h"
#include "ui/lists/ListContent.h"
#include "ui/style/Appearance.h"

#include <QDir>
#include <QTest>

using namespace kelmo;
using namespace kelmo::test;
using namespace kelmo::ui;

namespace {

// Every picture is grabbed at this one size, so the light and dark pictures of a view and the
// pictures of different views all come out with the same dimensions.
const QSize kContentArea(955, 660);

// Works on a copy and returns it. `completedAt` is only written when `completed` is true, so a
// false leaves whatever makeItem set. The note is always overwritten, so leaving the argument out
// gives an empty note.
DayItem with(DayItem item, bool important, bool completed, const QString& note = {}) {
    item.important = important;
    if (completed)
        item.completedAt = 763000000.0;
    item.note = note;
    return item;
}

// Eleven items over all three kinds. Two tasks are completed, three items are important, one task
// has no day, and several items fall on kToday. Some titles and notes are long.
QList<DayItem> sampleItems() {
    return {
        with(makeItem(ItemKind::task, QStringLiteral("给妈妈打电话，问问周末要不要一起去看樱花"),
                      kToday, 100),
             true, false, QStringLiteral("记得带上相机。")),
        with(makeItem(ItemKind::task, QStringLiteral("交水费"), Day(2025, 3, 8), 200), false,
             false),
        with(makeItem(ItemKind::task,
                      QStringLiteral("整理书房：把旧杂志分类装箱，捐给社区图书馆，"
                                     "顺便把书架重新排一遍，按作者的姓氏排序"),
                      Day(2025, 3, 18), 300),
             false, false,
             QStringLiteral("周六上午去，图书馆十点开门。先打电话确认他们还收不收杂志，"
                            "如果不收就送到废品回收站。书架的隔板有一块松了，需要带螺丝刀。")),
        with(makeItem(ItemKind::task, QStringLiteral("读完《人类简史》"), std::nullopt, 400), false,
             false),
        with(makeItem(ItemKind::task, QStringLiteral("买牛奶和面包"), kToday, 500), false, false),
        with(makeItem(ItemKind::task, QStringLiteral("提交季度报告"), Day(2025, 3, 12), 600), true,
             true, QStringLiteral("已发给王经理。")),
        with(makeItem(ItemKind::task, QStringLiteral("预约体检"), Day(2025, 3, 3), 700), false,
             true),
        with(makeItem(ItemKind::birthday, QStringLiteral("妈妈的生日"), Day(1962, 3, 27), 800),
             true, false, QStringLiteral("她喜欢百合花。")),
        with(makeItem(ItemKind::birthday, QStringLiteral("小林"), Day(1994, 3, 16), 900), false,
             false),
        with(makeItem(ItemKind::anniversary, QStringLiteral("结婚纪念日"), Day(2018, 4, 21), 1000),
             false, false),
        with(makeItem(ItemKind::anniversary, QStringLiteral("搬进新家"), kToday, 1100), false,
             false),
    };
}

} // namespace

class ListsScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Skipping in initTestCase skips every test function in the class, which is how a missing
    // variable turns the whole run into a no-op. mkpath also succeeds when the folder already
    // exists.
    void initTestCase() {
        ViewsFixture::prepareApplication();
        m_folder = qEnvironmentVariable("KELMO_SCREENSHOT_DIR");
        if (m_folder.isEmpty())
            QSKIP("KELMO_SCREENSHOT_DIR is not set");
        QVERIFY(QDir().mkpath(m_folder));
    }

    // Runs after each test function. Appearance goes back to light even when a function stopped in
    // the middle of its dark pass, so the next function starts from the same state.
    void cleanup() { setEffectiveAppearance(Appearance::light); }

    // Writes two pictures per appearance: the default view, then the view after selecting 19 March
    // 2025, which is saved as the empty-day picture. A last picture uses a fixture with no items
    // and is taken in light appearance only.
    void calendar() {
        for (Appearance appearance : {Appearance::light, Appearance::dark}) {
            setEffectiveAppearance(appearance);
            ViewsFixture views(sampleItems());
            CalendarContent view(*views.state);
            ViewsFixture::showAt(view, kContentArea);
            save(view, QStringLiteral("calendar"), appearance);

            views.state->setSelectedDay(Day(2025, 3, 19));
            ViewsFixture::settle();
            save(view, QStringLiteral("calendar-empty-day"), appearance);
        }
        ViewsFixture empty;
        CalendarContent view(*empty.state);
        ViewsFixture::showAt(view, kContentArea);
        save(view, QStringLiteral("calendar-nothing-stored"), Appearance::light);
    }

    // For each appearance, each of the three sections gets a picture with the sample items and one
    // with no items, and then a search picture is added. That is 2 × (3 × 2 + 1) = 14 files.
    void sections() {
        const QList<std::pair<AppSection, QString>> sections{
            {AppSection::tasks, QStringLiteral("tasks")},
            {AppSection::anniversaries, QStringLiteral("anniversaries")},
            {AppSection::completed, QStringLiteral("completed")},
        };
        for (Appearance appearance : {Appearance::light, Appearance::dark}) {
            setEffectiveAppearance(appearance);
            for (const auto& [section, name] : sections) {
                ViewsFixture views(sampleItems());
                views.state->setSection(section);
                ListContent view(*views.state);
                ViewsFixture::showAt(view, kContentArea);
                save(view, name, appearance);

                // A separate fixture built without items, switched to the same section, gives the
                // "-empty" picture of that section.
                ViewsFixture nothing;
                nothing.state->setSection(section);
                ListContent emptyView(*nothing.state);
                ViewsFixture::showAt(emptyView, kContentArea);
                save(emptyView, name + QStringLiteral("-empty"), appearance);
            }
            ViewsFixture views(sampleItems());
            views.state->setSection(AppSection::tasks);
            // No sample title contains this query, so the tasks list shows its no-results state,
            // which is saved as "search-empty".
            views.state->setQuery(QStringLiteral("火星"));
            ListContent view(*views.state);
            ViewsFixture::showAt(view, kContentArea);
            save(view, QStringLiteral("search-empty"), appearance);
        }
    }

private:
    // Settles pending events first, so the grab shows the finished layout. The file name is the
    // given name plus "-dark.png" or "-light.png"; for example "tasks" in dark becomes
    // "tasks-dark.png". A failed save reports the file path.
    void save(QWidget& view, const QString& name, Appearance appearance) {
        ViewsFixture::settle();
        const QString file = QDir(m_folder).filePath(name + (appearance == Appearance::dark
                                                                 ? QStringLiteral("-dark.png")
                                                                 : QStringLiteral("-light.png")));
        QVERIFY2(view.grab().save(file), qPrintable(file));
    }

    // Set once in initTestCase and joined with each picture's file name in save.
    QString m_folder;
};

QTEST_MAIN(ListsScreenshots)
#include "tst_lists_screenshots.moc"
