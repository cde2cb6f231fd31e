/*
 * Drives ItemEditor end to end against a real AppState on a fresh data directory. Each test builds
 * an EditorFixture and opens the editor in a host window on a new or stored item. It then works
 * the editor's child widgets, found by object name, and checks the draft, the closeRequested
 * signal, the state, and what LocalRepository reads back from disk. Writes are asynchronous, so
 * stored() waits for them before loading. Changes that other code writes to the file are awaited
 * with QTRY macros, and then settle() lets the editor's observer catch up. The tests cover kind
 * and date switching, lunar entry, the "更多" section, reminders and permission, validation, failed
 * writes, taming of huge text, changes made elsewhere, keys and input methods, and colours.
 */
#include "state/AppState.h"
#include "storage/LocalRepository.h"
#include "support/FileSizeLimit.h"
#include "support/ItemFactory.h"
#include "support/TestServices.h"
#include "ui/editor/DisclosureSection.h"
#include "ui/editor/ItemEditor.h"
#include "ui/editor/LunarDateField.h"
#include "ui/editor/NoteField.h"
#include "ui/editor/SegmentedControl.h"
#include "ui/style/ButtonKeys.h"
#include "ui/style/Ink.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kelmo;
using namespace kelmo::test;
using kelmo::ui::ItemEditor;

namespace {

// One state on a fresh data directory (10 March 2025, 08:00, New York) and one editor on it.
struct EditorFixture {
    // Stored items are written before the AppState is built, so the state loads them at startup;
    // an empty document writes nothing, which is why later checks can expect no data file at all.
    explicit EditorFixture(const DayDocument& stored = {}) {
        if (!stored.items.isEmpty())
            fixture.store(stored);
        state = std::make_unique<AppState>(fixture.services());
        QCoreApplication::processEvents(); // the settings answer
    }

    // Shown inside a host window, as the sheet holds it.
    ItemEditor& open(const DayItem& item) {
        // The editor is a Qt child of the host, so it is deleted first; replacing the host first
        // would let the old host's destructor delete the editor that the unique_ptr still holds,
        // and the reset would then delete it a second time.
        editor.reset();
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        editor.reset(new ItemEditor(*state, item, host.get()));
        layout->addWidget(editor.get());
        // A new spy is made for each opened editor, so closed->count() counts only the close
        // requests of the current one.
        closed = std::make_unique<QSignalSpy>(editor.get(), &ItemEditor::closeRequested);
        // The host must be shown for the isVisible checks to mean anything: no child reports
        // visible while its window is hidden.
        host->show();
        return *editor;
    }
    ItemEditor& openNew(ItemKind kind) {
        // newItem makes the state hold a fresh draft, and the editor opens on that draft, so the
        // editor treats it as new rather than stored.
        state->newItem(kind);
        return open(*state->editing());
    }

    // Looks a widget up by object name anywhere below the editor; a missing name aborts the whole
    // run, so no test goes on with a null pointer.
    template <typename T> T* find(const char* name) const {
        T* widget = editor->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QLineEdit* title() const { return find<QLineEdit>("titleField"); }
    QCheckBox* dateSwitch() const { return find<QCheckBox>("dateSwitch"); }
    QDateEdit* dateField() const { return find<QDateEdit>("dateField"); }
    QCheckBox* remindBox() const { return find<QCheckBox>("remindBox"); }
    QComboBox* remindAhead() const { return find<QComboBox>("remindAhead"); }
    QPushButton* permissionButton() const { return find<QPushButton>("permissionButton"); }
    QLabel* validationLabel() const { return find<QLabel>("validationLabel"); }
    QPushButton* saveButton() const { return find<QPushButton>("saveButton"); }
    QPlainTextEdit* note() const { return find<QPlainTextEdit>("noteEdit"); }
    ui::DisclosureSection* more() const { return find<ui::DisclosureSection>("moreSection"); }
    QString heading() const { return find<QLabel>("heading")->text(); }
    // The field's visibility, not the switch, is checked, because the kind can show the date while
    // the switch stays off.
    bool dateShown() const { return dateField()->isVisible(); }
    QCheckBox* lunarSwitch() const { return find<QCheckBox>("lunarSwitch"); }
    ui::LunarDateField* lunarField() const { return find<ui::LunarDateField>("lunarDateField"); }
    QLabel* gregorianLine() const { return find<QLabel>("gregorianLine"); }
    // Reads every entry of the lunar month list in order, so a leap month's position can be
    // checked.
    QStringList lunarMonths() const {
        QStringList months;
        for (int i = 0; i < lunarField()->monthField()->count(); ++i)
            months << lunarField()->monthField()->itemText(i);
        return months;
    }
    // Picks an entry of a lunar list as the user would.
    static void choose(QComboBox* box, const QString& text) {
        // QVERIFY2 here only leaves this helper; the calling test records the failure and carries
        // on.
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user picks, so it
        // is sent here for code that reacts to the user's choice.
        Q_EMIT box->activated(index);
    }

    void chooseKind(ItemKind kind) const {
        // Segments are indexed by the enum's integer value, so this relies on the picker listing
        // kinds in ItemKind's order.
        find<ui::SegmentedControl>("kindPicker")->segments()[int(kind)]->click();
    }
    // Lets the editor's state observer catch up with the state.
    void settle() const { QCoreApplication::processEvents(); }

    // What the file holds once the state's changes have been written.
    DayDocument stored() const {
        // Writes run asynchronously, so the file is read only after every pending write has
        // finished.
        state->waitForWrites();
        // A file that fails to load yields a document with no items, so items.value(0) returns a
        // default item and the comparisons after it fail instead of crashing.
        return LocalRepository(fixture.dataDirectory).load().value_or(DayDocument{-1, {}});
    }

    // Members are destroyed in reverse order: closed, editor, host, state, fixture. This deletes
    // the editor before its host and before the AppState it was built on.
    StateFixture fixture;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ItemEditor> editor;
    std::unique_ptr<QSignalSpy> closed;
};

// The offscreen platform warns each time a window's minimum size follows a fixed-size form;
// that says nothing about the form.
QtMessageHandler g_previousHandler = nullptr;
// Only messages containing "propagateSizeHints" are dropped; every other message goes on to the
// handler that was installed before this one.
void quietSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.contains(QLatin1String("propagateSizeHints")))
        g_previousHandler(type, context, message);
}

// Only the item list is filled; every other field of the document keeps its default.
DayDocument documentOf(std::initializer_list<DayItem> items) {
    DayDocument document;
    document.items = QList<DayItem>(items);
    return document;
}

} // namespace

class ItemEditorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Fusion draws the same on every platform, so the geometry the tests click on and the
        // palettes they read do not depend on the host system's style.
        QApplication::setStyle(QStringLiteral("Fusion"));
        // The handler stays installed for the rest of the run, so every later test gets the
        // filtered log.
        g_previousHandler = qInstallMessageHandler(quietSizeHints);
    }

    void headingTellsStoredFromNew() {
        // A stored item is needed so that the same fixture can show both headings, one after the
        // other.
        const DayItem stored = makeItem(ItemKind::task, QStringLiteral("交房租"));
        EditorFixture f(documentOf({stored}));

        f.openNew(ItemKind::task);
        QCOMPARE(f.heading(), QStringLiteral("记下一件事"));

        f.open(stored);
        QCOMPARE(f.heading(), QStringLiteral("编辑记录"));
        // Still the stored item after its kind and title changed in the draft.
        f.chooseKind(ItemKind::anniversary);
        f.title()->setText(QStringLiteral("别的"));
        // The heading depends on whether the item is stored, not on what the draft holds.
        QCOMPARE(f.heading(), QStringLiteral("编辑记录"));
    }

    void kindDecidesTexts_data() {
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("dateLabel");
        QTest::addColumn<bool>("switchShown");
        QTest::newRow("task") << ItemKind::task << QStringLiteral("要做什么？")
                              << QStringLiteral("日期") << true;
        QTest::newRow("birthday") << ItemKind::birthday << QStringLiteral("谁的生日？")
                                  << QStringLiteral("出生日期") << false;
        QTest::newRow("anniversary") << ItemKind::anniversary << QStringLiteral("什么值得记住？")
                                     << QStringLiteral("起始日期") << false;
    }
    void kindDecidesTexts() {
        QFETCH(ItemKind, kind);
        QFETCH(QString, placeholder);
        QFETCH(QString, dateLabel);
        QFETCH(bool, switchShown);
        // Every field is set, so a kind change that touched anything besides the kind would show
        // in the draft comparison below. 29 February is a day many years lack, so any moving of
        // the day would show as well.
        DayItem item = makeItem(ItemKind::task, QStringLiteral("原样"), Day(2024, 2, 29));
        item.note = QStringLiteral("备注原样");
        item.important = true;
        item.remind = true;
        EditorFixture f;
        f.open(item);

        f.chooseKind(kind);
        QCOMPARE(f.title()->placeholderText(), placeholder);
        QCOMPARE(f.dateField()->accessibleName(), dateLabel);
        // Only a task can go without a day, so only a task shows the date switch.
        QCOMPARE(f.dateSwitch()->isVisible(), switchShown);
        // The kind is the only field a kind change touches.
        DayItem expected = item;
        expected.kind = kind;
        QCOMPARE(f.editor->draft(), expected);
    }

    void existingTaskWithoutDayPresetsToday() {
        EditorFixture f;
        // The fixture's today is 10 March 2025; a dayless task still presets the hidden field to
        // it, so turning the switch on shows today.
        f.open(makeItem(ItemKind::task, QStringLiteral("随时")));
        QVERIFY(!f.dateSwitch()->isChecked());
        QVERIFY(!f.dateShown());
        QCOMPARE(f.dateField()->date(), QDate(2025, 3, 10));

        f.dateSwitch()->click();
        QVERIFY(f.dateShown());
        QCOMPARE(f.dateField()->date(), QDate(2025, 3, 10));
    }

    void dateFieldShowsStoredDayInChinese() {
        // The editor is built while the default locale is US English, yet its text must be
        // Chinese, so the field cannot be following the default locale. The default is put back
        // before the comparison, because a failed QCOMPARE returns early and would leave English
        // in place for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EditorFixture f;
        f.open(makeItem(ItemKind::birthday, QStringLiteral("外婆"), Day(1931, 11, 5)));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(f.dateField()->text(), QStringLiteral("1931年11月5日"));
    }

    void datePopupReadsYearThenMonth() {
        EditorFixture f;
        f.open(makeItem(ItemKind::birthday, QStringLiteral("外婆"), Day(1996, 12, 16)));
        QDateEdit* field = f.dateField();
        // The popup is opened by a real mouse click on the field, which needs the window to be on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(f.host.get()));
        // The arrow at the field's right end opens the calendar.
        QTest::mouseClick(field, Qt::LeftButton, {},
                          QPoint(field->width() - 6, field->height() / 2));
        // The qt_calendar_* object names belong to QCalendarWidget's own children; these lookups
        // depend on them.
        QCalendarWidget* calendar = field->calendarWidget();
        QVERIFY(QTest::qWaitForWindowExposed(calendar->window()));
        auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(year && month);
        const auto header = [&] {
            return year->text() + month->text();
        };
        QCOMPARE(header(), QStringLiteral("1996年12月"));
        // The year button lies left of the month button, so the header reads year then month, as a
        // Chinese date does.
        QVERIFY(year->geometry().right() < month->geometry().left());

        // One step forward from December must roll the year as well: 1996年12月 becomes 1997年1月.
        calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"))->click();
        QCOMPARE(header(), QStringLiteral("1997年1月"));
        QStringList months;
        for (QAction* action : month->menu()->actions())
            months << action->text();
        QCOMPARE(months.first(), QStringLiteral("1月"));
        QCOMPARE(months.last(), QStringLiteral("12月"));
        // The third action of the month menu picks March.
        month->menu()->actions().at(2)->trigger();
        QCOMPARE(header(), QStringLiteral("1997年3月"));
        // Typing a year, also the one shown, keeps the unit.
        auto* yearEdit = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
        for (int typed : {1997, 2001}) {
            year->click();
            yearEdit->setValue(typed);
            // setValue alone does not end the edit, so editingFinished is emitted as the spin box
            // would after the user typed.
            Q_EMIT yearEdit->editingFinished();
            QCOMPARE(header(), QStringLiteral("%1年3月").arg(typed));
        }

        // Weekends in the text colour of every other day, not the toolkit's red.
        auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        // Every column of one row of dates, weekend columns included, must use the view's plain
        // text colour.
        const QColor text = days->palette().color(QPalette::Text);
        for (int column = 0; column < 7; ++column)
            QCOMPARE(days->model()->index(2, column).data(Qt::ForegroundRole).value<QColor>(),
                     text);
        // Closing the popup keeps its window from lingering into the next test.
        calendar->window()->close();
    }

    void taskWithoutDaySavesNoDayAndNoReminder() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(QStringLiteral("买菜"));
        f.dateSwitch()->click();
        f.more()->setExpanded(true);
        // The reminder box is reachable only after "更多" is expanded and the date is on.
        f.remindBox()->click();
        // The draft really holds the reminder at this point, so the checks after saving prove that
        // turning the date off cleared it.
        QVERIFY(f.editor->draft().remind);
        f.dateSwitch()->click(); // off again: the reminder box goes with the date

        QVERIFY(!f.remindBox()->isVisible());
        f.editor->save();

        // One close request means validation passed and the item was handed to the state.
        QCOMPARE(f.closed->count(), 1);
        const DayItem saved = f.stored().items.value(0);
        QCOMPARE(saved.title, QStringLiteral("买菜"));
        QCOMPARE(saved.day, std::nullopt);
        // The reminder is dropped along with the day, not only hidden.
        QVERIFY(!saved.remind);
    }

    void kindChangeShowsDateWithoutTouchingTheSwitch() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(QStringLiteral("阿青"));

        // A birthday always shows its date, whatever the task switch says.
        f.chooseKind(ItemKind::birthday);
        QVERIFY(f.dateShown());
        f.dateField()->setDate(QDate(1990, 5, 1));
        // Back as a task, the switch's own off state decides again, but the date picked as a
        // birthday is kept for the next kind change.
        f.chooseKind(ItemKind::task);
        QVERIFY(!f.dateShown()); // the switch is still off
        QVERIFY(!f.dateSwitch()->isChecked());
        f.chooseKind(ItemKind::birthday);
        f.editor->save();

        const DayItem saved = f.stored().items.value(0);
        QCOMPARE(saved.kind, ItemKind::birthday);
        // The day chosen while the item was a birthday survives the detour through task and is
        // saved.
        QCOMPARE(saved.day, Day(1990, 5, 1));
    }

    void birthdayBackToTaskSavesWithoutDay() {
        EditorFixture f(
            documentOf({makeItem(ItemKind::birthday, QStringLiteral("小周"), Day(1995, 8, 8))}));
        DayItem item = f.state->items().first();
        // A stored birthday has a day, so the switch of the task it becomes starts on.
        f.open(item);
        f.chooseKind(ItemKind::task);
        QVERIFY(f.dateSwitch()->isChecked());
        // Turning the switch off is what makes the saved task dayless; the kind change alone would
        // have kept the birthday's day.
        f.dateSwitch()->click();
        QVERIFY(!f.dateShown());
        f.editor->save();

        const DayItem saved = f.stored().items.value(0);
        QCOMPARE(saved.kind, ItemKind::task);
        QCOMPARE(saved.day, std::nullopt);
    }

    // The counterpart of the dayless case: with the date on, both the day and the reminder reach
    // the file.
    void datedTaskKeepsDayAndReminder() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(QStringLiteral("体检"));
        f.dateSwitch()->click();
        f.dateField()->setDate(QDate(2025, 4, 1));
        f.more()->setExpanded(true);
        f.remindBox()->click();
        f.editor->save();

        const DayItem saved = f.stored().items.value(0);
        QCOMPARE(saved.day, Day(2025, 4, 1));
        QVERIFY(saved.remind);
    }

    // The switch "农历" beside the date of a birthday or an anniversary: on, the same day is
    // entered as a lunar date with its Gregorian day beneath; off again, the same day stays.
    void lunarSwitchKeepsTheDay() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        QVERIFY(!f.lunarSwitch()->isVisible());
        f.chooseKind(ItemKind::birthday);
        QVERIFY(f.lunarSwitch()->isVisible());
        QVERIFY(!f.lunarSwitch()->isChecked());
        QVERIFY(!f.lunarField()->isVisible());
        f.title()->setText(QStringLiteral("奶奶"));
        // The Gregorian day is entered first, so turning the switch on has to convert it.
        f.dateField()->setDate(QDate(1965, 12, 19));

        // Worked example: 19 December 1965 converts to lunar year 1965, month 冬月, day 廿七. The
        // field lists the lunar year under its Gregorian number, and the converted day is echoed
        // below as a Gregorian line.
        f.lunarSwitch()->click();
        QVERIFY(f.lunarField()->isVisible());
        QVERIFY(!f.dateShown());
        QCOMPARE(f.lunarField()->yearField()->value(), 1965);
        QCOMPARE(f.lunarField()->monthField()->currentText(), QStringLiteral("冬月"));
        QCOMPARE(f.lunarField()->dayField()->currentText(), QStringLiteral("廿七"));
        QVERIFY(f.gregorianLine()->isVisible());
        QCOMPARE(f.gregorianLine()->text(), QStringLiteral("公历 1965年12月19日"));

        // Off again, the Gregorian field returns with the very same day rather than a date
        // recomputed from any rounding.
        f.lunarSwitch()->click();
        QVERIFY(f.dateShown());
        QVERIFY(!f.gregorianLine()->isVisible());
        QCOMPARE(f.dateField()->date(), QDate(1965, 12, 19));

        f.lunarSwitch()->click();
        // The file keeps the Gregorian day together with the calendar tag; lunar entry only
        // changes how that day is typed.
        f.editor->save();
        QCOMPARE(f.closed->count(), 1);
        const DayItem saved = f.stored().items.value(0);
        QCOMPARE(saved.day, std::optional(Day(1965, 12, 19)));
        QCOMPARE(saved.calendar, CalendarSystem::chinese);
    }

    // The months of the chosen lunar year, its leap month among them; the days of the chosen
    // month only; a day the new month lacks becomes its last.
    void lunarEntryFollowsTheYear() {
        DayItem stored = makeItem(ItemKind::anniversary, QStringLiteral("搬家"), Day(2023, 3, 21));
        // Marking the stored item as lunar makes the editor open with the switch on and the lunar
        // field filled.
        stored.calendar = CalendarSystem::chinese;
        EditorFixture f(documentOf({stored}));
        f.open(stored);
        QVERIFY(f.lunarSwitch()->isChecked());
        ui::LunarDateField* field = f.lunarField();
        // Entries 1 to 3 of 2023's list show the leap month placed right after the ordinary month
        // of the same number.
        QCOMPARE(f.lunarMonths().mid(1, 3),
                 (QStringList{QStringLiteral("二月"), QStringLiteral("闰二月"),
                              QStringLiteral("三月")}));
        // The stored day is the 30th of a 30-day month, which sets up the clamping below.
        QCOMPARE(field->dayField()->currentText(), QStringLiteral("三十"));
        QCOMPARE(field->dayField()->count(), 30);

        // 2025: 二月 has 29 days and the leap month is 闰六月.
        field->yearField()->setValue(2025);
        // 2025 has a leap month, so its list holds 13 entries, with 闰六月 at index 6, right after
        // 六月.
        QCOMPARE(f.lunarMonths().size(), 13);
        QCOMPARE(f.lunarMonths().indexOf(QStringLiteral("闰六月")), 6);
        QCOMPARE(field->monthField()->currentText(), QStringLiteral("二月"));
        QCOMPARE(field->dayField()->count(), 29);
        // Day 三十 does not exist in 2025's 二月, so it becomes 廿九, the last day, which is 28 March
        // 2025.
        QCOMPARE(field->dayField()->currentText(), QStringLiteral("廿九"));
        QCOMPARE(f.gregorianLine()->text(), QStringLiteral("公历 2025年3月28日"));

        // choose() goes through activated, as a user pick would, so the Gregorian line is
        // recomputed: 闰六月初一 of 2025 is 25 July 2025.
        EditorFixture::choose(field->monthField(), QStringLiteral("闰六月"));
        EditorFixture::choose(field->dayField(), QStringLiteral("初一"));
        QCOMPARE(f.gregorianLine()->text(), QStringLiteral("公历 2025年7月25日"));
        // A year without that leap month keeps the ordinary month of the same number.
        field->yearField()->setValue(2026);
        QCOMPARE(field->monthField()->currentText(), QStringLiteral("六月"));
        QCOMPARE(f.lunarMonths().size(), 12);

        f.editor->save();
        // The saved day is the Gregorian equivalent of 2026's 六月初一.
        QCOMPARE(f.stored().items.value(0).day, std::optional(Day(2026, 7, 14)));
    }

    // Outside the lunar table the switch is not offered; a lunar item stored there can still
    // be turned back.
    void lunarSwitchOnlyWithinTheTable() {
        EditorFixture f;
        f.openNew(ItemKind::birthday);
        // 1850 lies outside the range the lunar conversion covers, so the switch is disabled; 1950
        // lies inside it.
        f.dateField()->setDate(QDate(1850, 1, 1));
        QVERIFY(!f.lunarSwitch()->isEnabled());
        f.dateField()->setDate(QDate(1950, 1, 1));
        QVERIFY(f.lunarSwitch()->isEnabled());

        DayItem old = makeItem(ItemKind::birthday, QStringLiteral("高祖"), Day(1850, 1, 1));
        old.calendar = CalendarSystem::chinese;
        // Reopening the fixture's editor on a different item replaces the first editor entirely.
        f.open(old);
        QVERIFY(f.lunarSwitch()->isChecked());
        QVERIFY(f.lunarSwitch()->isEnabled());
        // The stored lunar day cannot be converted, so the Gregorian field is shown even though
        // the switch is on.
        QVERIFY(f.dateShown());
        f.lunarSwitch()->click();
        // Once the switch is off, the date is treated like any other out-of-range date, so the
        // switch cannot be turned back on.
        QVERIFY(!f.lunarSwitch()->isEnabled());
    }

    // A task recurs by nothing: saved as one, the item drops the lunar calendar.
    void lunarBirthdayTurnedTaskIsGregorian() {
        DayItem stored = makeItem(ItemKind::birthday, QStringLiteral("生日"), Day(1990, 10, 3));
        stored.calendar = CalendarSystem::chinese;
        EditorFixture f(documentOf({stored}));
        f.open(stored);
        f.chooseKind(ItemKind::task);
        // A task has no lunar switch at all, but it keeps the birthday's day.
        QVERIFY(!f.lunarSwitch()->isVisible());
        QVERIFY(f.dateShown());
        f.editor->save();
        const DayItem saved = f.stored().items.value(0);
        QCOMPARE(saved.kind, ItemKind::task);
        // Only the calendar tag changes on saving; the Gregorian day stays as it was.
        QCOMPARE(saved.calendar, CalendarSystem::gregorian);
        QCOMPARE(saved.day, std::optional(Day(1990, 10, 3)));
    }

    void moreStartsOpenForNoteOrReminder_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("remind");
        QTest::addColumn<bool>("important");
        QTest::addColumn<bool>("open");
        QTest::newRow("nothing") << QString() << false << false << false;
        // Marking an item important alone leaves "更多" closed.
        QTest::newRow("only important") << QString() << false << true << false;
        QTest::newRow("note") << QStringLiteral("带伞") << false << false << true;
        // Any non-empty note opens the section, even one made only of spaces.
        QTest::newRow("note of spaces") << QStringLiteral("  ") << false << false << true;
        QTest::newRow("reminder") << QString() << true << false << true;
    }
    void moreStartsOpenForNoteOrReminder() {
        QFETCH(QString, note);
        QFETCH(bool, remind);
        QFETCH(bool, important);
        QFETCH(bool, open);
        DayItem item = makeItem(ItemKind::anniversary, QStringLiteral("相识"), Day(2015, 6, 1));
        item.note = note;
        item.remind = remind;
        item.important = important;
        EditorFixture f;
        f.open(item);
        QCOMPARE(f.more()->isExpanded(), open);
        QCOMPARE(f.note()->isVisible(), open);
        // The note is shown exactly as stored, with no trimming.
        QCOMPARE(f.note()->toPlainText(), note);
    }

    void moreOpensOnClickAndNoteGrows() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        QVERIFY(!f.note()->isVisible());
        f.more()->header()->click();
        QVERIFY(f.note()->isVisible());
        QCOMPARE(f.note()->placeholderText(), QStringLiteral("备注（可选）"));
        QCOMPARE(f.note()->accessibleName(), QStringLiteral("备注"));

        auto* field = f.find<ui::NoteField>("noteField");
        // The field starts at three visible lines. It grows line by line to five, then stops at
        // six for nine lines, while the draft keeps all nine.
        const int threeLines = field->height();
        QCOMPARE(field->visibleLines(), 3);
        f.note()->setPlainText(QStringLiteral("一\n二\n三\n四\n五"));
        QCOMPARE(field->visibleLines(), 5);
        QVERIFY(field->height() > threeLines);
        f.note()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
        QCOMPARE(field->visibleLines(), 6);
        QCOMPARE(f.editor->draft().note, QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    }

    void permissionButtonFollowsReminderAndState() {
        EditorFixture f;
        // The fake notification center is set to grant, so the request made by the permission
        // button succeeds.
        f.fixture.center->grants = true;
        f.openNew(ItemKind::birthday);
        f.more()->setExpanded(true);
        // The permission button appears only while the reminder is ticked and notifications are
        // not yet enabled.
        QVERIFY(!f.permissionButton()->isVisible());

        f.remindBox()->click();
        QVERIFY(f.permissionButton()->isVisible());
        f.remindBox()->click();
        QVERIFY(!f.permissionButton()->isVisible());
        f.remindBox()->click();

        // A task without a date shows no reminder box, so no button either.
        f.chooseKind(ItemKind::task);
        f.dateSwitch()->click();
        QVERIFY(!f.remindBox()->isVisible());
        QVERIFY(!f.permissionButton()->isVisible());
        f.chooseKind(ItemKind::birthday);
        // Back as a birthday, the date and the still-ticked reminder return, and the button
        // returns with them.
        QVERIFY(f.permissionButton()->isVisible());

        // Granted while the editor is open: the button goes away by itself.
        f.permissionButton()->click();
        // The authorization answer arrives asynchronously, so both checks wait with QTRY.
        QTRY_VERIFY(f.state->notificationsEnabled());
        QTRY_VERIFY(!f.permissionButton()->isVisible());
        // The call is checked exactly as the fake center records it.
        QVERIFY(f.fixture.center->calls.contains(QStringLiteral("authorize:6")));
    }

    void remindAheadChoice_data() {
        QTest::addColumn<ItemKind>("kind");
        QTest::addColumn<int>("steps");    // Down presses on the pop-up after ticking the box
        QTest::addColumn<QString>("then"); // "", "untick", "task"
        QTest::addColumn<int>("stored");
        // Down presses move along 仅当天, 1, 3 and 7 days, so two presses store 3 and three presses
        // store 7. The last two rows first pick a non-zero choice, then check that 0 is stored
        // once the reminder is unticked or the item becomes a task.
        QTest::newRow("on the day alone") << ItemKind::birthday << 0 << "" << 0;
        QTest::newRow("one day ahead") << ItemKind::birthday << 1 << "" << 1;
        QTest::newRow("three days ahead") << ItemKind::anniversary << 2 << "" << 3;
        QTest::newRow("seven days ahead") << ItemKind::birthday << 3 << "" << 7;
        QTest::newRow("reminder unticked again") << ItemKind::birthday << 2 << "untick" << 0;
        QTest::newRow("turned into a task") << ItemKind::birthday << 3 << "task" << 0;
    }
    void remindAheadChoice() {
        QFETCH(ItemKind, kind);
        QFETCH(int, steps);
        QFETCH(QString, then);
        QFETCH(int, stored);
        EditorFixture f;
        f.openNew(kind);
        f.title()->setText(QStringLiteral("外婆"));
        f.more()->setExpanded(true);
        QVERIFY(!f.remindAhead()->isVisible());
        f.remindBox()->click();
        QVERIFY(f.remindAhead()->isVisible());
        QStringList options;
        for (int i = 0; i < f.remindAhead()->count(); ++i)
            options << f.remindAhead()->itemText(i);
        QCOMPARE(options, (QStringList{"仅当天", "并提前 1 天", "并提前 3 天", "并提前 7 天"}));
        QCOMPARE(f.remindAhead()->currentText(), QStringLiteral("仅当天"));
        // The key presses reach the closed pop-up, which changes the current entry without opening
        // the list.
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(f.remindAhead(), Qt::Key_Down);
        if (then == "untick") {
            f.remindBox()->click();
            QVERIFY(!f.remindAhead()->isVisible());
        } else if (then == "task") {
            f.chooseKind(ItemKind::task); // with its date, so the reminder box stays
            QVERIFY(f.remindBox()->isVisible());
            QVERIFY(!f.remindAhead()->isVisible());
        }
        f.editor->save();
        QCOMPARE(f.closed->count(), 1);
        // The state's copy in memory and the file must agree on the stored choice.
        QCOMPARE(f.stored().items.value(0).remindAhead, stored);
        QCOMPARE(f.state->items().value(0).remindAhead, stored);
    }

    void remindAheadShowsTheStoredChoice() {
        DayItem item = makeItem(ItemKind::anniversary, QStringLiteral("结婚"), Day(2015, 10, 1));
        item.remind = true;
        item.remindAhead = 7;
        EditorFixture f(documentOf({item}));
        // The reminder is on, so "更多" starts open and the lead-time list is visible without
        // expanding anything.
        f.open(f.state->items().first());
        QVERIFY(f.remindAhead()->isVisible());
        QCOMPARE(f.remindAhead()->currentText(), QStringLiteral("并提前 7 天"));
        QCOMPARE(f.remindAhead()->accessibleName(), QStringLiteral("提前提醒"));
    }

    void permissionButtonHiddenWhenAlreadyEnabled() {
        EditorFixture f;
        f.fixture.center->settingsAnswer = AuthorizationStatus::authorized;
        // The state is rebuilt after the fake answer is set to authorized, so the new state starts
        // up with notifications already enabled.
        f.state = std::make_unique<AppState>(f.fixture.services());
        // The settings answer arrives asynchronously, so the check waits until the state has it.
        QTRY_VERIFY(f.state->notificationsEnabled());
        DayItem item = makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1960, 3, 12));
        item.remind = true;
        f.open(item);
        QVERIFY(f.remindBox()->isVisible() && f.remindBox()->isChecked());
        // With notifications already enabled, a ticked reminder needs no permission button.
        QVERIFY(!f.permissionButton()->isVisible());
    }

    void failedValidationKeepsTheSheetOpen_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QStringLiteral("标题不能为空");
        QTest::newRow("blank") << QStringLiteral(" \t\n") << QStringLiteral("标题不能为空");
        // 201 characters is one over the 200-character limit.
        QTest::newRow("too long") << QString(201, QLatin1Char('x'))
                                  << QStringLiteral("标题不能超过 200 个字符");
    }
    void failedValidationKeepsTheSheetOpen() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(title);
        QVERIFY(!f.validationLabel()->isVisible());

        f.editor->save();
        QCOMPARE(f.closed->count(), 0);
        QVERIFY(f.validationLabel()->isVisible());
        QCOMPARE(f.validationLabel()->text(), message);
        // The message is drawn in the theme's red, taken from Ink at the time of the check.
        QCOMPARE(f.validationLabel()->palette().color(QPalette::WindowText), ui::Ink::red());
        QVERIFY(f.state->items().isEmpty());
        // A refused save writes nothing, so the fresh data directory still has no file.
        QVERIFY(!QFile::exists(f.fixture.dataFile()));
        QCOMPARE(f.state->error(), std::nullopt); // the editor reports it, not the state

        // The message stays while the user corrects the title, until the next save.
        f.title()->setText(QStringLiteral("好了"));
        QVERIFY(f.validationLabel()->isVisible());
        f.editor->save();
        QCOMPARE(f.closed->count(), 1);
        QCOMPARE(f.stored().items.value(0).title, QStringLiteral("好了"));
    }

    void notesOverTheLimitAreRefused() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(QStringLiteral("长备注"));
        // 20001 spaces break the 20000-character limit, so the note's length is counted without
        // trimming, unlike the blank-title check.
        f.note()->setPlainText(QString(20001, QLatin1Char(' ')));
        f.editor->save();
        QCOMPARE(f.editor->validation(), QStringLiteral("备注不能超过 20000 个字符"));
        QCOMPARE(f.closed->count(), 0);
    }

    // The editor closes as soon as its item is taken; when the write then fails, the state
    // brings the editor back with the user's text under the failure.
    void failedWriteBringsTheEditorBack() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(QStringLiteral("写不进去"));
        f.more()->setExpanded(true);
        f.note()->setPlainText(QStringLiteral("很长的一段备注"));
        {
            // The write is awaited inside the block, while the limit is still in force; awaiting
            // after the block could let the write finish once the limit was gone.
            const testing::FileSizeLimit refused(0);
            f.editor->save();
            // The editor has already asked to close before the write fails.
            QCOMPARE(f.closed->count(), 1);
            f.state->setShowingEditor(false); // the sheet closes
            f.state->waitForWrites();
        }
        // The refused write adds no item, and the error message starts with the text the state
        // reports.
        QVERIFY(f.state->items().isEmpty());
        QVERIFY(f.state->error().has_value());
        QVERIFY(f.state->error()->startsWith(QStringLiteral("保存未完成，原记录已保留。\n")));
        QVERIFY(f.state->showingEditor());
        QCOMPARE(f.state->editing()->title, QStringLiteral("写不进去"));
        QCOMPARE(f.state->editing()->note, QStringLiteral("很长的一段备注"));

        f.open(*f.state->editing());
        QCOMPARE(f.title()->text(), QStringLiteral("写不进去"));
        // The item was never stored, so the returned draft still opens under the new-item heading,
        // and saving it again succeeds.
        QCOMPARE(f.heading(), QStringLiteral("记下一件事"));
        f.editor->save();
        QCOMPARE(f.stored().items.value(0).title, QStringLiteral("写不进去"));
    }

    // A stored item whose save could not be written comes back with the user's changes still
    // told from the file's: a change made elsewhere afterwards fills the other fields.
    void failedWriteOfAStoredItemKeepsWhatTheUserChanged() {
        DayItem stored = makeItem(ItemKind::task, QStringLiteral("交房租"));
        stored.note = QStringLiteral("月底前");
        EditorFixture f(documentOf({stored}));
        f.state->edit(f.state->items().first());
        f.open(*f.state->editing());
        // end(false) moves the cursor to the end without selecting anything, so insert appends:
        // 交房租 + 和水费.
        f.title()->end(false);
        f.title()->insert(QStringLiteral("和水费"));
        {
            const testing::FileSizeLimit refused(0);
            f.editor->save();
            QCOMPARE(f.closed->count(), 1);
            f.state->setShowingEditor(false); // the sheet closes
            f.state->waitForWrites();
        }
        QVERIFY(f.state->showingEditor());
        // After the failed write, the base the state compares against is still the item in the
        // file, which is what lets it tell the user's title change apart from the file's own
        // fields.
        QCOMPARE(f.state->editingBase(), std::optional<DayItem>(f.state->items().first()));
        // Clearing the error here means the final !error check speaks only about the second save.
        f.state->setError(std::nullopt);

        f.open(*f.state->editing());
        QCOMPARE(f.title()->text(), QStringLiteral("交房租和水费"));
        DayDocument outside = f.state->document();
        outside.items[0].note = QStringLiteral("房东换了账户");
        // Writing through a separate LocalRepository stands for a change made outside this state;
        // QTRY waits until the state has reloaded it.
        QVERIFY(LocalRepository(f.fixture.dataDirectory).save(outside));
        QTRY_COMPARE(f.state->document(), outside);
        f.settle();
        // The untouched note follows the file, while the edited title stays the user's.
        QCOMPARE(f.note()->toPlainText(), QStringLiteral("房东换了账户"));
        QCOMPARE(f.title()->text(), QStringLiteral("交房租和水费"));

        f.editor->save();
        QCOMPARE(f.closed->count(), 1);
        const DayItem saved = f.stored().items.value(0);
        QCOMPARE(saved.title, QStringLiteral("交房租和水费"));
        QCOMPARE(saved.note, QStringLiteral("房东换了账户"));
        QVERIFY(!f.state->error());
    }

    // Text made to jam the renderer (a letter with a hundred thousand marks) shows tamed in
    // the fields; saved untouched it stays as stored, and a paste comes in tamed.
    void hostileTextIsTamedInTheFields() {
        DayItem stored =
            makeItem(ItemKind::task, QStringLiteral("a") + QString(100000, QChar(0x301)));
        stored.note = QStringLiteral("n") + QString(100000, QChar(0x308));
        EditorFixture f(documentOf({stored}));
        f.open(stored);
        QCOMPARE(f.title()->text(), QStringLiteral("a") + QString(8, QChar(0x301)));
        QCOMPARE(f.note()->toPlainText(), QStringLiteral("n") + QString(8, QChar(0x308)));
        // Clicking the button saves an item whose fields were never touched.
        f.saveButton()->click();
        QCOMPARE(f.closed->size(), 1);
        // The state still holds the full stored strings, so the display copy in the fields never
        // replaced them.
        QCOMPARE(f.state->items().first().title, stored.title);
        QCOMPARE(f.state->items().first().note, stored.note);

        f.openNew(ItemKind::task);
        // The clipboard content goes through the same taming when pasted into either field.
        QGuiApplication::clipboard()->setText(QStringLiteral("b") + QString(100000, QChar(0x301)));
        f.title()->paste();
        QCOMPARE(f.title()->text(), QStringLiteral("b") + QString(8, QChar(0x301)));
        f.note()->paste();
        QCOMPARE(f.note()->toPlainText(), QStringLiteral("b") + QString(8, QChar(0x301)));
    }

    // A text that cannot be shown whole (a letter with a million marks: 1 000 001 UTF-16
    // units in two clusters) is never shortened by the editor: whatever else the user changes,
    // it is saved as the file holds it, and the editor says why that field cannot be edited.
    void textShownInPartIsKeptWhole_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typedInto");
        QTest::newRow("title, a letter typed into the note")
            << QStringLiteral("title") << QStringLiteral("noteEdit");
        QTest::newRow("title, a letter typed into it")
            << QStringLiteral("title") << QStringLiteral("titleField");
        QTest::newRow("note, a letter typed into the title")
            << QStringLiteral("note") << QStringLiteral("titleField");
        QTest::newRow("note, a letter typed into it")
            << QStringLiteral("note") << QStringLiteral("noteEdit");
    }
    void textShownInPartIsKeptWhole() {
        QFETCH(QString, field);
        QFETCH(QString, typedInto);
        const QString hostile = QStringLiteral("a") + QString(1000000, QChar(0x301));
        // One letter plus a million marks is 1 000 001 UTF-16 units.
        QCOMPARE(hostile.size(), 1000001);
        DayItem stored = makeItem(ItemKind::task, QStringLiteral("交房租"));
        stored.note = QStringLiteral("月底前");
        if (field == QLatin1String("title"))
            stored.title = hostile;
        else
            stored.note = hostile;
        EditorFixture f(documentOf({stored}));
        f.state->edit(f.state->items().first());
        f.open(*f.state->editing());
        f.more()->setExpanded(true);

        // typedInto is the object name of either the hostile field or the other one, so each row
        // types either into the shortened field or beside it.
        auto* target = f.editor->findChild<QWidget*>(typedInto);
        QVERIFY(target);
        target->setFocus();
        // End then "x" appends to whatever the focused field allows: the read-only hostile field
        // takes nothing, while the other field gets an "x".
        QTest::keyClick(target, Qt::Key_End);
        QTest::keyClicks(target, QStringLiteral("x"));
        f.saveButton()->click();
        QCOMPARE(f.closed->count(), 1);

        const DayItem saved = f.stored().items.value(0);
        if (field == QLatin1String("title")) {
            // The sizes are compared first, and equality is tested with QVERIFY, so a failure does
            // not print a million-unit string.
            QCOMPARE(saved.title.size(), hostile.size());
            QVERIFY(saved.title == hostile);
            QCOMPARE(saved.note, typedInto == QLatin1String("noteEdit") ? QStringLiteral("月底前x")
                                                                        : QStringLiteral("月底前"));
        } else {
            QCOMPARE(saved.note.size(), hostile.size());
            QVERIFY(saved.note == hostile);
            QCOMPARE(saved.title, typedInto == QLatin1String("titleField")
                                      ? QStringLiteral("交房租x")
                                      : QStringLiteral("交房租"));
        }
        // Said beside the field, which shows what it can and takes no typing.
        const bool title = field == QLatin1String("title");
        // Only the field holding the hostile text shows its notice and turns read-only; the other
        // field stays editable.
        QVERIFY(f.find<QLabel>(title ? "titleNotice" : "noteNotice")->isVisible());
        QVERIFY(!f.find<QLabel>(title ? "noteNotice" : "titleNotice")->isVisible());
        QVERIFY(title ? f.title()->isReadOnly() : f.note()->isReadOnly());
        QVERIFY(!(title ? f.note()->isReadOnly() : f.title()->isReadOnly()));
    }

    // Another program changes the item while the editor is open: the fields the user has not
    // touched show the new values, and saving keeps them; the title the user is typing stays
    // the user's, and the feedback says when it replaced a title changed elsewhere.
    void openEditorFollowsChangesMadeElsewhere_data() {
        QTest::addColumn<bool>("titleChangedElsewhere");
        QTest::addColumn<QString>("feedback");
        // The first row changes everything but the title elsewhere; the second also changes the
        // title, which the user's typed title then overwrites.
        QTest::newRow("note, mark and date changed elsewhere")
            << false << QStringLiteral("已载入在别处所做的更改");
        QTest::newRow("the title changed elsewhere as well")
            << true << QStringLiteral("已保存；标题覆盖了在别处所做的更改");
    }
    void openEditorFollowsChangesMadeElsewhere() {
        QFETCH(bool, titleChangedElsewhere);
        QFETCH(QString, feedback);
        DayItem stored = makeItem(ItemKind::task, QStringLiteral("交房租"), Day(2025, 3, 20));
        stored.note = QStringLiteral("月底前");
        // A second item is stored alongside, so the change made elsewhere hits one item of
        // several.
        EditorFixture f(documentOf({stored, makeItem(ItemKind::task, QStringLiteral("别的"))}));
        f.state->edit(f.state->items().first());
        f.open(*f.state->editing());
        f.title()->end(false);
        // Only the title is touched in the editor, so the other fields are free to follow the
        // file.
        f.title()->insert(QStringLiteral("和水费"));

        DayDocument outside = f.state->document();
        DayItem& changed = outside.items[0];
        changed.note = QStringLiteral("房东换了账户");
        changed.important = true;
        changed.day = Day(2025, 4, 1);
        if (titleChangedElsewhere)
            changed.title = QStringLiteral("交房租（已催）");
        // The file is rewritten directly; the state picks up the change by itself, and settle()
        // then lets the editor react to the new state.
        QVERIFY(LocalRepository(f.fixture.dataDirectory).save(outside));
        QTRY_COMPARE(f.state->document(), outside);
        f.settle();

        QCOMPARE(f.title()->text(), QStringLiteral("交房租和水费"));
        QCOMPARE(f.note()->toPlainText(), QStringLiteral("房东换了账户"));
        QVERIFY(f.find<QCheckBox>("importantBox")->isChecked());
        QCOMPARE(f.dateField()->date(), QDate(2025, 4, 1));
        // The item still exists elsewhere, so the removal notice stays hidden.
        QVERIFY(!f.find<QLabel>("removedNotice")->isVisible());

        f.saveButton()->click();
        QCOMPARE(f.closed->count(), 1);
        // The feedback tells the two rows apart: a plain reload message, or one saying the user's
        // title replaced the title changed elsewhere.
        QCOMPARE(f.state->feedback(), std::optional<QString>(feedback));
        const DayItem saved = f.stored().items.value(0);
        QCOMPARE(saved.title, QStringLiteral("交房租和水费"));
        QCOMPARE(saved.note, QStringLiteral("房东换了账户"));
        QVERIFY(saved.important);
        QCOMPARE(saved.day, std::optional<Day>(Day(2025, 4, 1)));
    }

    // The item is removed elsewhere while the editor is open: the editor says so, and saving
    // stores the user's version again and says that too.
    void openEditorSaysWhenTheItemIsRemovedElsewhere() {
        const DayItem stored =
            makeItem(ItemKind::birthday, QStringLiteral("外婆"), Day(1940, 2, 3));
        const DayItem other = makeItem(ItemKind::task, QStringLiteral("别的"));
        EditorFixture f(documentOf({stored, other}));
        f.state->edit(f.state->items().first());
        f.open(*f.state->editing());
        QVERIFY(!f.find<QLabel>("removedNotice")->isVisible());

        // Rewriting the file without the edited item stands for its removal by another program.
        QVERIFY(LocalRepository(f.fixture.dataDirectory).save(documentOf({other})));
        QTRY_COMPARE(f.state->items().size(), 1);
        f.settle();
        const QLabel* notice = f.find<QLabel>("removedNotice");
        QVERIFY(notice->isVisible());
        QVERIFY(notice->text().startsWith(QStringLiteral("这一项已在别处删除")));
        // The heading still treats the item as stored even though it is gone from the file.
        QCOMPARE(f.heading(), QStringLiteral("编辑记录"));
        QCOMPARE(f.title()->text(), QStringLiteral("外婆"));

        f.more()->setExpanded(true);
        f.note()->insertPlainText(QStringLiteral("爱吃桂花糕"));
        f.saveButton()->click();
        QCOMPARE(f.closed->count(), 1);
        QCOMPARE(f.state->feedback(), std::optional<QString>(QStringLiteral(
                                          "已保存；这一项曾在别处删除，现已重新加入")));
        const DayDocument saved = f.stored();
        // The user's version is added back after the other item, so the file holds two items
        // again, the re-added one last.
        QCOMPARE(saved.items.size(), 2);
        QCOMPARE(saved.items.last().title, QStringLiteral("外婆"));
        QCOMPARE(saved.items.last().note, QStringLiteral("爱吃桂花糕"));
        QCOMPARE(saved.items.last().day, std::optional<Day>(Day(1940, 2, 3)));
    }

    void returnSavesAndEscapeCancels_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("saves");
        // Return, keypad Enter and Ctrl+Return all save from the title; Escape closes without
        // saving.
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Ctrl+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
    }
    void returnSavesAndEscapeCancels() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, saves);
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(QStringLiteral("键盘"));
        QTest::keyClick(f.title(), Qt::Key(key), modifiers);
        // Both kinds of key close the editor, so only the item count tells saving from cancelling.
        QCOMPARE(f.closed->count(), 1);
        QCOMPARE(f.state->items().size(), saves ? 1 : 0);
        // The write is awaited before the file is checked, since saving is asynchronous; after
        // Escape no file appears, because the fixture stored nothing.
        f.state->waitForWrites();
        QCOMPARE(QFile::exists(f.fixture.dataFile()), saves);
    }

    // Return presses a focused push button, as Space does: 取消 and × discard, 保存 saves; on
    // a check box or a switch it stays the form's default key and saves.
    void returnOnAFocusedControl_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("saves");
        QTest::newRow("取消") << QStringLiteral("cancelButton") << false;
        QTest::newRow("×") << QStringLiteral("closeButton") << false;
        QTest::newRow("保存") << QStringLiteral("saveButton") << true;
        QTest::newRow("重要") << QStringLiteral("importantBox") << true;
        QTest::newRow("设置日期") << QStringLiteral("dateSwitch") << true;
    }
    void returnOnAFocusedControl() {
        QFETCH(QString, control);
        QFETCH(bool, saves);
        // Installed before the fixture is built, so the widgets created afterwards get the Return
        // handling described above.
        ui::ButtonKeys::install();
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(QStringLiteral("键盘"));
        auto* widget = f.editor->findChild<QAbstractButton*>(control);
        QVERIFY(widget);
        // The checked state is noted beforehand, to prove afterwards that Return did not toggle
        // the control.
        const bool checked = widget->isChecked();
        // Focus is given only to widgets in an active window, so the window is activated and
        // awaited before setFocus.
        f.host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.host.get()));
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY(widget->hasFocus());
        QTest::keyClick(widget, Qt::Key_Return);
        QTRY_COMPARE(f.closed->count(), 1);
        QCOMPARE(f.state->items().size(), saves ? 1 : 0);
        // Return toggles no check box.
        QCOMPARE(widget->isChecked(), checked);
    }

    void returnInsideTheNoteStartsANewLine() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(QStringLiteral("两行"));
        f.more()->setExpanded(true);
        QTest::keyClicks(f.note(), QStringLiteral("a"));
        // Plain Return in the note inserts a newline and does not close the editor.
        QTest::keyClick(f.note(), Qt::Key_Return);
        QTest::keyClicks(f.note(), QStringLiteral("b"));
        QCOMPARE(f.closed->count(), 0);
        QCOMPARE(f.editor->draft().note, QStringLiteral("a\nb"));
        // Ctrl+Return saves even from inside the note.
        QTest::keyClick(f.note(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.closed->count(), 1);
        QCOMPARE(f.stored().items.value(0).note, QStringLiteral("a\nb"));
    }

    void returnDuringCompositionCommitsIt() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        QLineEdit* title = f.title();
        QInputMethodEvent composing(QStringLiteral("zhongwen"), {});
        // A pre-edit event starts an input-method composition holding "zhongwen" that has not yet
        // been committed.
        QCoreApplication::sendEvent(title, &composing);

        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(f.closed->count(), 0);
        QVERIFY(f.state->items().isEmpty());
        // Return during composition commits the pre-edit text as typed and does not save.
        QCOMPARE(title->text(), QStringLiteral("zhongwen"));

        // The input method's own commit of the chosen characters, then Return saves.
        title->clear();
        QCoreApplication::sendEvent(title, &composing);
        QInputMethodEvent chosen;
        chosen.setCommitString(QStringLiteral("中文"));
        // A commit string replaces the pending pre-edit, so the title becomes 中文 alone.
        QCoreApplication::sendEvent(title, &chosen);
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(f.closed->count(), 1);
        QCOMPARE(f.stored().items.value(0).title, QStringLiteral("中文"));
    }

    void compositionKeysStayInTheNote() {
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.more()->setExpanded(true);
        QInputMethodEvent composing(QStringLiteral("bei"), {});
        QCoreApplication::sendEvent(f.note(), &composing);
        QTest::keyClick(f.note(), Qt::Key_Return);
        // The first Return commits the pre-edit without adding a new line, leaving "bei".
        QCOMPARE(f.editor->draft().note, QStringLiteral("bei")); // committed, no new line

        QCoreApplication::sendEvent(f.note(), &composing);
        QTest::keyClick(f.note(), Qt::Key_Escape); // ends the composition, not the sheet
        QCOMPARE(f.closed->count(), 0);
        // Escape drops the second pre-edit rather than committing it, so the draft stays "bei",
        // not "beibei", and the sheet stays open.
        QCOMPARE(f.editor->draft().note, QStringLiteral("bei"));
    }

    void readOnlyStateDisablesOnlySaving() {
        EditorFixture f;
        // A data file that is not valid JSON makes the rebuilt state read-only, which canWrite()
        // confirms.
        f.fixture.storeBytes("{ not json");
        f.state = std::make_unique<AppState>(f.fixture.services());
        QVERIFY(!f.state->canWrite());
        f.state->edit(makeItem(ItemKind::task, QStringLiteral("只读")));
        f.open(*f.state->editing());

        QVERIFY(!f.saveButton()->isEnabled());
        // Only saving is blocked; the fields stay editable.
        QVERIFY(f.title()->isEnabled() && f.dateSwitch()->isEnabled());
        QTest::keyClick(f.title(), Qt::Key_Return);
        QCOMPARE(f.closed->count(), 0);
        // Return is simply ignored: no close request, no validation message, and the broken file
        // is left byte for byte.
        QVERIFY(!f.validationLabel()->isVisible());
        QCOMPARE(f.fixture.fileBytes(), QByteArray("{ not json"));
        // Escape still closes, because cancelling writes nothing.
        QTest::keyClick(f.title(), Qt::Key_Escape);
        QCOMPARE(f.closed->count(), 1);
    }

    void closeControlsAskToClose_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("xmark") << QStringLiteral("closeButton");
        QTest::newRow("取消") << QStringLiteral("cancelButton");
    }
    void closeControlsAskToClose() {
        QFETCH(QString, button);
        EditorFixture f;
        f.openNew(ItemKind::task);
        f.title()->setText(QStringLiteral("不要了"));
        auto* control = f.editor->findChild<QAbstractButton*>(button);
        QVERIFY(control);
        // Both controls close the draft without adding it to the state.
        control->click();
        QCOMPARE(f.closed->count(), 1);
        QVERIFY(f.state->items().isEmpty());
        QCOMPARE(
            f.editor->findChild<QAbstractButton*>(QStringLiteral("closeButton"))->accessibleName(),
            QStringLiteral("取消编辑"));
    }

    void coloursFollowAnAppearanceChange() {
        EditorFixture f;
        f.openNew(ItemKind::birthday);
        f.more()->setExpanded(true);
        // Saving with an empty title shows the red validation message, so there is a red label to
        // recheck.
        f.editor->save(); // empty title: the red message shows
        const QColor lightRed = ui::Ink::red();
        const QColor lightSecondary = ui::Ink::secondary();

        ui::setEffectiveAppearance(ui::Appearance::dark);
        // The appearance change reaches the widgets through the event loop, so it is run before
        // the colours are compared.
        QCoreApplication::processEvents();
        QVERIFY(ui::Ink::red() != lightRed && ui::Ink::secondary() != lightSecondary);
        QCOMPARE(f.validationLabel()->palette().color(QPalette::WindowText), ui::Ink::red());
        QCOMPARE(f.remindBox()->palette().color(QPalette::WindowText), ui::Ink::secondary());
        // Light is restored at the end, so later tests see the light colours again.
        ui::setEffectiveAppearance(ui::Appearance::light);
        QCoreApplication::processEvents();
        QCOMPARE(f.validationLabel()->palette().color(QPalette::WindowText), lightRed);
    }

    void titleHasFocusOnceShownInASheet() {
        EditorFixture f;
        f.state->newItem(ItemKind::task);
        QWidget window;
        window.resize(600, 500);
        window.show();
        QDialog sheet(&window);
        // A window-modal dialog over a shown window stands for the sheet the editor lives in.
        sheet.setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(&sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* editor = new ItemEditor(*f.state, *f.state->editing(), &sheet);
        layout->addWidget(editor);
        // This connection is the only route from the editor's close request to accepting the
        // dialog.
        connect(editor, &ItemEditor::closeRequested, &sheet, &QDialog::accept);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        auto* title = editor->findChild<QLineEdit*>(QStringLiteral("titleField"));
        // Focus lands once the sheet is shown, so the check waits for it.
        QTRY_COMPARE(sheet.focusWidget(), title);
        QCOMPARE(sheet.width(), 430);

        // Opening "更多" makes the sheet taller, closing it shorter again.
        const int closedHeight = sheet.height();
        editor->findChild<ui::DisclosureSection*>()->setExpanded(true);
        // The sheet resizes to fit its content after the layout runs, so both size checks wait
        // with QTRY.
        QTRY_VERIFY(sheet.height() > closedHeight);
        editor->findChild<ui::DisclosureSection*>()->setExpanded(false);
        QTRY_COMPARE(sheet.height(), closedHeight);

        // Return from the focused title goes to the form, not to the dialog's own handling.
        QTest::keyClicks(title, QStringLiteral("abc"));
        QTest::keyClick(title, Qt::Key_Return);
        // The dialog is accepted through closeRequested after the save, and the item holds the
        // typed title.
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        QCOMPARE(f.state->items().value(0).title, QStringLiteral("abc"));
    }
};

// The editor tests build widgets, so they need a full application object, unlike the string-only
// DisplayText tests.
QTEST_MAIN(ItemEditorTest)
#include "tst_editor.moc"
