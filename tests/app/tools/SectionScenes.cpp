// The calendar and list sections alone at the size of the main window's content area, light
// and dark: filled, empty, and a search that finds nothing.
#include "Camera.h"
#include "Scenes.h"
#include "support/ItemFactory.h"
#include "support/ViewsFixture.h"
#include "ui/calendar/CalendarContent.h"
#include "ui/lists/ListContent.h"
#include "ui/style/Appearance.h"

namespace kelmo::test {
namespace {

// Every section view is shown at this size, in both appearances, so pictures of one section match
// in size.
const QSize contentArea(955, 660);

// Works on a copy and returns it. `completedAt` is set only when `completed` is true, otherwise it
// keeps whatever the item came with; `note` is always overwritten, with an empty string by
// default.
DayItem with(DayItem item, bool important, bool completed, const QString& note = {}) {
    item.important = important;
    if (completed)
        item.completedAt = 763000000.0;
    item.note = note;
    return item;
}

// Eleven items, seven tasks, two birthdays and two anniversaries, mixing short and very long
// titles and notes, today, other dates, no date at all, important and completed ones, so both the
// calendar and the lists have every kind of row to draw.
QList<DayItem> sampleItems() {
    return {
        with(makeItem(ItemKind::task, QStringLiteral("给妈妈打电话，问问周末要不要一起去看樱花"),
                      fixtureToday, 100),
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
        with(makeItem(ItemKind::task, QStringLiteral("买牛奶和面包"), fixtureToday, 500), false,
             false),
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
        with(makeItem(ItemKind::anniversary, QStringLiteral("搬进新家"), fixtureToday, 1100), false,
             false),
    };
}

// Settles pending work first, then names the picture "section-" + name + the appearance suffix, so
// callers pass only the middle part.
void save(Camera& camera, const QString& name, bool dark, QWidget& view) {
    ViewsFixture::settle();
    camera.save(QStringLiteral("section-") + name + appearanceSuffix(dark), view);
}

// One check of "section-calendar" decides all three calendar pictures taken below.
void shootCalendar(Camera& camera, bool dark) {
    if (!camera.wants(QStringLiteral("section-calendar")))
        return;
    ViewsFixture views(sampleItems());
    ui::CalendarContent view(*views.state);
    ViewsFixture::showAt(view, contentArea);
    save(camera, QStringLiteral("calendar"), dark, view);

    // The same view and fixture are reused; settling lets the new selection reach the view before
    // the second picture.
    views.state->setSelectedDay(Day(2025, 3, 19));
    ViewsFixture::settle();
    save(camera, QStringLiteral("calendar-empty-day"), dark, view);

    // A second fixture without items, with its own view, gives the nothing-stored picture and
    // leaves the filled view alone.
    ViewsFixture empty;
    ui::CalendarContent emptyView(*empty.state);
    ViewsFixture::showAt(emptyView, contentArea);
    save(camera, QStringLiteral("calendar-nothing-stored"), dark, emptyView);
}

// The section is set on the state before the ListContent is built on it, for the filled fixture
// and again for the empty one.
void shootList(Camera& camera, AppSection section, const QString& name, bool dark) {
    if (!camera.wants(QStringLiteral("section-") + name))
        return;
    ViewsFixture views(sampleItems());
    views.state->setSection(section);
    ui::ListContent view(*views.state);
    ViewsFixture::showAt(view, contentArea);
    save(camera, name, dark, view);

    ViewsFixture nothing;
    nothing.state->setSection(section);
    ui::ListContent emptyView(*nothing.state);
    ViewsFixture::showAt(emptyView, contentArea);
    save(camera, name + QStringLiteral("-empty"), dark, emptyView);
}

void shootFruitlessSearch(Camera& camera, bool dark) {
    if (!camera.wants(QStringLiteral("section-search-empty")))
        return;
    ViewsFixture views(sampleItems());
    views.state->setSection(AppSection::tasks);
    // The query string occurs in no sample title or note, so the tasks list is filtered down to
    // nothing while items are still stored.
    views.state->setQuery(QStringLiteral("火星"));
    ui::ListContent view(*views.state);
    ViewsFixture::showAt(view, contentArea);
    save(camera, QStringLiteral("search-empty"), dark, view);
}

} // namespace

// Each pass sets the appearance before the scenes, since they only pass `dark` on for the picture
// names; light is restored at the end.
void shootSections(Camera& camera) {
    for (const bool dark : {false, true}) {
        ui::setEffectiveAppearance(dark ? ui::Appearance::dark : ui::Appearance::light);
        shootCalendar(camera, dark);
        shootList(camera, AppSection::tasks, QStringLiteral("tasks"), dark);
        shootList(camera, AppSection::anniversaries, QStringLiteral("anniversaries"), dark);
        shootList(camera, AppSection::completed, QStringLiteral("completed"), dark);
        shootFruitlessSearch(camera, dark);
    }
    ui::setEffectiveAppearance(ui::Appearance::light);
}

} // namespace kelmo::test
