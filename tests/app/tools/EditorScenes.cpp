// The editor in its main states, and the toolkit's own pop-ups inside it: the date field's
// calendar and the context menu of a text field.
#include "Camera.h"
#include "Scenes.h"
#include "state/AppState.h"
#include "storage/LocalRepository.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"
#include "ui/editor/ItemEditor.h"
#include "ui/style/Appearance.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace kelmo::test {
namespace {

// Shoots one editor state. It returns early unless the picture is wanted, stores a document with
// one important task, and opens an ItemEditor on the item the scene picks; only the editor is
// grabbed.
void shootScene(Camera& camera, const QString& scene, bool dark) {
    const QString name = QStringLiteral("editor-") + scene + appearanceSuffix(dark);
    if (!camera.wants(name))
        return;
    ui::setEffectiveAppearance(dark ? ui::Appearance::dark : ui::Appearance::light);
    StateFixture fixture;
    DayItem stored = makeItem(ItemKind::task, QStringLiteral("周五交季度报告"), Day(2025, 3, 14));
    stored.important = true;
    if (scene == QLatin1String("text-in-part")) {
        // A title made to jam the renderer: one letter with a thousand marks.
        stored.title += QString(1000, QChar(0x301));
        stored.note = QStringLiteral("附上三月的发票。");
    }
    DayDocument document;
    document.items << stored;
    fixture.store(document);
    AppState state(fixture.services());
    QCoreApplication::processEvents();

    DayItem item;
    if (scene == QLatin1String("birthday-more")) {
        state.newItem(ItemKind::birthday);
        // A copy of the item the state started for the new birthday, filled in for the scene.
        item = *state.editing();
        item.title = QStringLiteral("外婆");
        item.note = QStringLiteral("她喜欢桂花糕，提前一周订。");
        item.remind = true;
        item.remindAhead = 3;
    } else if (scene == QLatin1String("lunar-birthday")) {
        // Born on 冬月廿七 1965, 19 December.
        item = makeItem(ItemKind::birthday, QStringLiteral("奶奶"), Day(1965, 12, 19));
        item.calendar = CalendarSystem::chinese;
    } else if (scene == QLatin1String("stored-task") ||
               scene == QLatin1String("removed-elsewhere") ||
               scene == QLatin1String("text-in-part")) {
        // These scenes edit the stored task itself, so the editor opens on an item the state
        // already holds.
        item = stored;
    } else {
        state.newItem(ItemKind::task);
        item = *state.editing();
    }

    QWidget sheet;
    // The zero-margin sheet is the shown window; the picture is of the editor alone.
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* editor = new ui::ItemEditor(state, item, &sheet);
    layout->addWidget(editor);
    sheet.show();
    if (!QTest::qWaitForWindowExposed(&sheet)) {
        camera.fail(name);
        return;
    }
    // Saving straight after opening is what this scene pictures.
    if (scene == QLatin1String("validation"))
        editor->save();
    if (scene == QLatin1String("removed-elsewhere")) {
        // Another program removes the item while the editor is open.
        if (!LocalRepository(fixture.dataDirectory).save(DayDocument{}) ||
            !QTest::qWaitFor([&state] { return state.items().isEmpty(); })) {
            camera.fail(name);
            return;
        }
    }
    QCoreApplication::processEvents();
    // Fits the sheet to the editor's size hint after the last events, before the grab.
    sheet.adjustSize();
    camera.save(name, *editor);
}

// Shoots a toolkit pop-up over an editor of a birthday: the date field's calendar or the title
// field's context menu. Each field is found by its object name, and a missing field fails the
// picture.
void shootPopup(Camera& camera, const QString& popup, bool dark) {
    const QString name = QStringLiteral("editor-") + popup + appearanceSuffix(dark);
    if (!camera.wants(name))
        return;
    ui::setEffectiveAppearance(dark ? ui::Appearance::dark : ui::Appearance::light);
    StateFixture fixture;
    AppState state(fixture.services());
    DayItem item = makeItem(ItemKind::birthday, QStringLiteral("外婆"), Day(1996, 12, 16));
    ui::ItemEditor editor(state, item);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor)) {
        camera.fail(name);
        return;
    }

    QWidget* shown = nullptr;
    std::unique_ptr<QMenu> menu;
    if (popup == QLatin1String("date-popup")) {
        auto* field = editor.findChild<QDateEdit*>(QStringLiteral("dateField"));
        if (!field) {
            camera.fail(name);
            return;
        }
        // The arrow at the field's right end opens the calendar.
        QTest::mouseClick(field, Qt::LeftButton, {},
                          QPoint(field->width() - 6, field->height() / 2));
        // The calendar pops up as a top-level window of its own, so that window is waited for and
        // grabbed.
        shown = field->calendarWidget()->window();
    } else {
        auto* field = editor.findChild<QLineEdit*>(QStringLiteral("titleField"));
        if (!field) {
            camera.fail(name);
            return;
        }
        // Selecting all enables the menu's entries that need a selection, such as cut and copy.
        field->selectAll();
        // The caller owns the menu createStandardContextMenu returns; the unique_ptr deletes it
        // when the function returns.
        menu.reset(field->createStandardContextMenu());
        menu->popup(field->mapToGlobal(QPoint(20, 20)));
        shown = menu.get();
    }
    if (!QTest::qWaitForWindowExposed(shown)) {
        camera.fail(name);
        return;
    }
    QCoreApplication::processEvents();
    camera.save(name, *shown);
    shown->close();
}

} // namespace

// Shoots every scene and then both pop-ups in light, then all of them again in dark.
void shootEditor(Camera& camera) {
    for (const bool dark : {false, true}) {
        for (const char* scene : {"new-task", "birthday-more", "validation", "stored-task",
                                  "lunar-birthday", "removed-elsewhere", "text-in-part"})
            shootScene(camera, QString::fromLatin1(scene), dark);
        for (const char* popup : {"date-popup", "text-menu"})
            shootPopup(camera, QString::fromLatin1(popup), dark);
    }
    // Leaves the appearance light for whatever runs after.
    ui::setEffectiveAppearance(ui::Appearance::light);
}

} // namespace kelmo::test
