// Renders the editor in its main states, light and dark, to PNG files for a visual check.
// Writes only when KELMO_SCREENSHOT_DIR names a folder; otherwise every case is skipped.
#include "state/AppState.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"
#include "ui/editor/DisclosureSection.h"
#include "ui/editor/ItemEditor.h"
#include "ui/style/Appearance.h"
#include "ui/style/ApplicationLook.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace kelmo;
using namespace kelmo::test;
using kelmo::ui::ItemEditor;

class EditorScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A QSKIP here skips every test function of the case, so nothing is rendered or written
    // without the folder; the application look is installed only once the variable is known to be
    // set.
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("KELMO_SCREENSHOT_DIR"))
            QSKIP("KELMO_SCREENSHOT_DIR is not set");
        ui::installApplicationLook();
    }

    // Pairs each of the five scenes with light and dark, giving ten rows named like
    // "validation-dark"; the scene name also goes into the file name.
    void render_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("dark");
        for (const char* scene :
             {"new-task", "birthday-more", "validation", "stored-task", "lunar-birthday"}) {
            QTest::newRow(QByteArray(scene).append("-light"))
                << QString::fromLatin1(scene) << false;
            QTest::newRow(QByteArray(scene).append("-dark")) << QString::fromLatin1(scene) << true;
        }
    }
    void render() {
        QFETCH(QString, scene);
        QFETCH(bool, dark);
        // The appearance is set before any widget is built, so the editor is created in it; it is
        // put back to light once the image is saved.
        ui::setEffectiveAppearance(dark ? ui::Appearance::dark : ui::Appearance::light);
        // Every scene starts from a store holding one important task on 2025-03-14; the
        // stored-task scene edits that same item.
        StateFixture fixture;
        DayItem stored =
            makeItem(ItemKind::task, QStringLiteral("周五交季度报告"), Day(2025, 3, 14));
        stored.important = true;
        DayDocument document;
        document.items << stored;
        fixture.store(document);
        AppState state(fixture.services());
        // Pending events run before the scene is built, so whatever the new state handles through
        // the event loop is done first.
        QCoreApplication::processEvents();

        DayItem item;
        if (scene == QLatin1String("birthday-more")) {
            state.newItem(ItemKind::birthday);
            item = *state.editing();
            item.title = QStringLiteral("外婆");
            item.note = QStringLiteral("她喜欢桂花糕，提前一周订。");
            item.remind = true;
            item.remindAhead = 3;
        } else if (scene == QLatin1String("lunar-birthday")) {
            // Born on 冬月廿七 1965, 19 December.
            item = makeItem(ItemKind::birthday, QStringLiteral("奶奶"), Day(1965, 12, 19));
            item.calendar = CalendarSystem::chinese;
        } else if (scene == QLatin1String("stored-task")) {
            item = stored;
        } else {
            // Both "new-task" and "validation" land here with a fresh task; they differ only in
            // the save attempt below.
            state.newItem(ItemKind::task);
            item = *state.editing();
        }

        // The editor sits as a child in a margin-free sheet; only the editor itself is grabbed.
        QWidget sheet;
        auto* layout = new QVBoxLayout(&sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* editor = new ItemEditor(state, item, &sheet);
        layout->addWidget(editor);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // The save runs on the shown editor, after exposure, so the capture holds what the editor
        // displays after a save attempt on an untouched new task.
        if (scene == QLatin1String("validation"))
            editor->save();
        QCoreApplication::processEvents();
        // adjustSize comes after the events are processed, so the sheet fits content the save may
        // have added.
        sheet.adjustSize();

        // For example, scene "birthday-more" in dark gives editor-birthday-more-dark.png inside
        // the folder.
        const QString path =
            QDir(qEnvironmentVariable("KELMO_SCREENSHOT_DIR"))
                .filePath(QStringLiteral("editor-%1-%2.png").arg(scene, dark ? "dark" : "light"));
        QVERIFY(editor->grab().save(path));
        ui::setEffectiveAppearance(ui::Appearance::light);
    }

    // The toolkit's own pop-ups inside the editor: the date field's calendar and the context
    // menu of a text field.
    void popups_data() {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("dark");
        for (const char* popup : {"date-popup", "text-menu"}) {
            QTest::newRow(QByteArray(popup).append("-light"))
                << QString::fromLatin1(popup) << false;
            QTest::newRow(QByteArray(popup).append("-dark")) << QString::fromLatin1(popup) << true;
        }
    }
    void popups() {
        QFETCH(QString, popup);
        QFETCH(bool, dark);
        ui::setEffectiveAppearance(dark ? ui::Appearance::dark : ui::Appearance::light);
        StateFixture fixture;
        AppState state(fixture.services());
        DayItem item = makeItem(ItemKind::birthday, QStringLiteral("外婆"), Day(1996, 12, 16));
        // The editor is its own top-level window here, holding a birthday with a Gregorian date.
        ItemEditor editor(state, item);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));

        QWidget* shown = nullptr;
        // createStandardContextMenu hands a parentless menu to the caller, so the unique_ptr
        // deletes it when the function returns.
        std::unique_ptr<QMenu> menu;
        if (popup == QLatin1String("date-popup")) {
            auto* field = editor.findChild<QDateEdit*>(QStringLiteral("dateField"));
            QVERIFY(field);
            // The arrow at the field's right end opens the calendar.
            QTest::mouseClick(field, Qt::LeftButton, {},
                              QPoint(field->width() - 6, field->height() / 2));
            // The calendar lives in its own popup window; that window, not the field, is what gets
            // waited on and grabbed.
            shown = field->calendarWidget()->window();
        } else {
            auto* field = editor.findChild<QLineEdit*>(QStringLiteral("titleField"));
            QVERIFY(field);
            // With all text selected, the menu's copy and cut entries are enabled rather than
            // greyed.
            field->selectAll();
            menu.reset(field->createStandardContextMenu());
            menu->popup(field->mapToGlobal(QPoint(20, 20)));
            shown = menu.get();
        }
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QCoreApplication::processEvents();
        const QString path =
            QDir(qEnvironmentVariable("KELMO_SCREENSHOT_DIR"))
                .filePath(QStringLiteral("editor-%1-%2.png").arg(popup, dark ? "dark" : "light"));
        QVERIFY(shown->grab().save(path));
        shown->close();
        ui::setEffectiveAppearance(ui::Appearance::light);
    }
};

QTEST_MAIN(EditorScreenshots)
#include "tst_editor_screenshots.moc"
