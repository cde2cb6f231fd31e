/*
 * Tests ItemRow, the list row for one item, and the helpers behind it: itemStatus turns an item,
 * today and a calendar into a status kind, date, countdown, overdue flag and elapsed days, and the
 * row shows those as labels beside a title button, a completion button for tasks and an actions
 * menu. Most tests build a RowView, which stores the item in a ViewsFixture state, puts one row in
 * a 620×200 window and shows it, so menu actions and clicks act on that state. Others check layout
 * at narrow widths, colours read from grabbed images, note clipping and the delete confirmation
 * box.
 */
#include "model/lunar/ChineseCalendar.h"
#include "support/ItemFactory.h"
#include "support/ItemVariants.h"
#include "support/ViewsFixture.h"
#include "ui/lists/ActionsMenu.h"
#include "ui/lists/DeleteConfirmation.h"
#include "ui/lists/InkLabel.h"
#include "ui/lists/ItemRow.h"
#include "ui/lists/ItemStatus.h"
#include "ui/lists/PlainButton.h"
#include "ui/lists/RowHeightEstimate.h"
#include "ui/lists/TitleButton.h"
#include "ui/style/Appearance.h"
#include "ui/style/DialogLook.h"
#include "ui/style/Ink.h"
#include "ui/style/SymbolMark.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace kelmo;
using namespace kelmo::test;
using namespace kelmo::ui;

// Registered so DayItem can serve as a QTest data column in the _data functions.
Q_DECLARE_METATYPE(kelmo::DayItem)

namespace {

// One row in a window, for an item stored in the state.
struct RowView {
    // The fixture's state stores the item first, so menu entries and clicks change a real stored
    // item; the row is owned by the window through its layout.
    explicit RowView(const DayItem& item, bool compact = false) : views({item}) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        row = new ItemRow(*views.state, compact, window.get());
        row->setItem(item);
        layout->addWidget(row);
        layout->addStretch(1);
        ViewsFixture::showAt(*window, QSize(620, 200));
    }
    AppState& state() const { return *views.state; }
    // Hidden actions are left out and separators become an em dash, matching the lists in
    // menuEntriesByKind_data.
    QStringList menuEntries() const {
        QStringList entries;
        for (QAction* action : row->actionsMenu()->actions()) {
            if (!action->isVisible())
                continue;
            entries << (action->isSeparator() ? QStringLiteral("—") : action->text());
        }
        return entries;
    }
    // Returns the first visible action with exactly this text, or nullptr.
    QAction* menuEntry(const QString& text) const {
        for (QAction* action : row->actionsMenu()->actions()) {
            if (action->text() == text && action->isVisible())
                return action;
        }
        return nullptr;
    }
    // Found by object name among the window's children; once the box has closed it is no longer
    // found, which the delete tests check.
    QMessageBox* confirmation() const {
        return window->findChild<QMessageBox*>(QStringLiteral("delete-confirmation"));
    }
    QPushButton* confirmationButton(const QString& text) const {
        for (QAbstractButton* button : confirmation()->buttons()) {
            if (button->text() == text)
                return qobject_cast<QPushButton*>(button);
        }
        return nullptr;
    }

    // Members are destroyed in reverse order, so the window and its row go before the fixture
    // whose state the row refers to.
    ViewsFixture views;
    std::unique_ptr<QWidget> window;
    ItemRow* row = nullptr;
};

// The birthday of someone born in 1962 on the lunar day that `day` falls on.
DayItem lunarBirthdayOn(const Day& day) {
    LunarDate date = *ChineseCalendar::fromGregorian(day);
    date.year = 1962;
    date.leap = false;
    return lunar(
        makeItem(ItemKind::birthday, QStringLiteral("妈妈"), *ChineseCalendar::toGregorian(date)));
}

} // namespace

class ItemRowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ViewsFixture::prepareApplication(); }

    // Today is fixtureToday, 2025.03.15 as the "starting today" row shows. Worked rows: a task on
    // 03.08 is 15 − 8 = 7 days overdue; a 1958-03-08 birthday has passed this year, so it next
    // falls on 2026.03.08, 365 − 7 = 358 days on; a 29 February birthday falls on 2026.02.28 in
    // that common year, 350 days on; the lunar anniversary from 2023-03-21 has 731 − 6 = 725
    // elapsed days.
    void statusLine_data() {
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<QString>("text");      // the single status text, if any
        QTest::addColumn<QString>("date");      // else the date
        QTest::addColumn<QString>("countdown"); // and the countdown
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<int>("elapsed"); // -1 for no elapsed line

        const QString none;
        QTest::newRow("completed task with a day")
            << completed(makeItem(ItemKind::task, QStringLiteral("交报告"), Day(2025, 3, 20)))
            << QStringLiteral("已完成") << none << none << false << -1;
        QTest::newRow("task without a day")
            << makeItem(ItemKind::task, QStringLiteral("读书")) << QStringLiteral("未定日期")
            << none << none << false << -1;
        QTest::newRow("task before today")
            << makeItem(ItemKind::task, QStringLiteral("交水费"), Day(2025, 3, 8)) << none
            << QStringLiteral("2025.03.08") << QStringLiteral("逾期 7 天") << true << -1;
        QTest::newRow("task tomorrow")
            << makeItem(ItemKind::task, QStringLiteral("看牙"), Day(2025, 3, 16)) << none
            << QStringLiteral("2025.03.16") << QStringLiteral("明天") << false << -1;
        QTest::newRow("birthday stored in the past")
            << makeItem(ItemKind::birthday, QStringLiteral("爸爸"), Day(1958, 3, 8)) << none
            << QStringLiteral("2026.03.08") << QStringLiteral("还有 358 天") << false << -1;
        QTest::newRow("leap-day birthday")
            << makeItem(ItemKind::birthday, QStringLiteral("闰日"), Day(2000, 2, 29)) << none
            << QStringLiteral("2026.02.28") << QStringLiteral("还有 350 天") << false << -1;
        QTest::newRow("anniversary starting today")
            << makeItem(ItemKind::anniversary, QStringLiteral("开业"), fixtureToday) << none
            << QStringLiteral("2025.03.15") << QStringLiteral("今天") << false << 0;
        QTest::newRow("anniversary a year on")
            << makeItem(ItemKind::anniversary, QStringLiteral("相识"), Day(2024, 3, 15)) << none
            << QStringLiteral("2025.03.15") << QStringLiteral("今天") << false << 365;
        QTest::newRow("anniversary after today")
            << makeItem(ItemKind::anniversary, QStringLiteral("婚礼"), Day(2025, 5, 1)) << none
            << QStringLiteral("2025.05.01") << QStringLiteral("还有 47 天") << false << -1;
        // Lunar items name their lunar date before the day they next fall on.
        QTest::newRow("lunar birthday")
            << lunar(makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1990, 10, 3))) << none
            << QStringLiteral("农历八月十五 2025.10.06") << QStringLiteral("还有 205 天") << false
            << -1;
        // The stored day is the 30th of the second lunar month; this year's second month has no
        // 30th, and the row expects it on 2025.03.28, 13 days ahead.
        QTest::newRow("lunar anniversary on a 三十 this year's month lacks")
            << lunar(makeItem(ItemKind::anniversary, QStringLiteral("三十"), Day(2023, 3, 21)))
            << none << QStringLiteral("农历二月三十 2025.03.28") << QStringLiteral("还有 13 天")
            << false << 725;
        // A lunar date outside the conversion table gets the undated text, with no date or
        // countdown.
        QTest::newRow("lunar birthday outside the table")
            << lunar(makeItem(ItemKind::birthday, QStringLiteral("太爷爷"), Day(1880, 5, 5)))
            << QStringLiteral("未定日期") << none << none << false << -1;
        QTest::newRow("completed anniversary")
            << completed(makeItem(ItemKind::anniversary, QStringLiteral("旧事"), Day(2025, 3, 5)))
            << QStringLiteral("已完成") << none << none << false << 10;
    }
    // Checks the status twice: directly from itemStatus, then as the texts of the row's visible,
    // non-empty labels other than the note; both lists are sorted so label order does not matter.
    void statusLine() {
        QFETCH(DayItem, item);
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, countdown);
        QFETCH(bool, overdue);
        QFETCH(int, elapsed);

        const ItemStatus status =
            itemStatus(item, fixtureToday, Calendar(QTimeZone("Asia/Shanghai")));
        QCOMPARE(statusText(status.kind), text);
        QCOMPARE(status.date, date);
        QCOMPARE(status.countdown, countdown);
        QCOMPARE(status.overdue, overdue);
        QCOMPARE(status.elapsedDays.value_or(-1), qint64(elapsed));

        // The row shows the same lines, as labels a screen reader can read.
        RowView view(item);
        QStringList shown;
        for (QLabel* label : view.row->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty() && label != view.row->noteLabel())
                shown << label->text();
        }
        QStringList expected;
        if (!text.isEmpty())
            expected << text;
        else
            expected << date << countdown;
        // Only rows with an elapsed value expect the extra elapsed line, built with elapsedText.
        if (elapsed >= 0)
            expected << elapsedText(elapsed);
        shown.sort();
        expected.sort();
        QCOMPARE(shown, expected);
    }

    // The countdown is what a glance at the row is for: however narrow the row, it is shown
    // whole, and the date before it gives way: a lunar item's to its lunar date alone, any
    // date by being cut. 240 is the width of the day agenda's rows.
    void countdownIsShownWhole_data() {
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("width");
        // "whole", "lunar" (a lunar item's lunar date alone), "uncut" (either of the two:
        // a row where the whole line fits to a pixel, depending on the fonts) or "cut".
        QTest::addColumn<QString>("date");

        const DayItem lunarToday = lunarBirthdayOn(fixtureToday);
        const DayItem lunarLater =
            lunar(makeItem(ItemKind::birthday, QStringLiteral("妈妈"), Day(1990, 10, 3)));
        const DayItem overdue =
            makeItem(ItemKind::task, QStringLiteral("交水费"), Day(2024, 5, 20));
        const DayItem later = makeItem(ItemKind::birthday, QStringLiteral("爸爸"), Day(1958, 3, 8));
        // The same lunar-today item goes from the whole line at 620, to fitting to the pixel at
        // 240, to the lunar date alone at 220, to a cut date at 150.
        QTest::newRow("lunar, today, agenda")
            << lunarToday << true << 240 << QStringLiteral("uncut");
        QTest::newRow("lunar, today, narrower")
            << lunarToday << true << 220 << QStringLiteral("lunar");
        QTest::newRow("lunar, today, list")
            << lunarToday << false << 620 << QStringLiteral("whole");
        QTest::newRow("lunar, in 205 days, agenda")
            << lunarLater << true << 240 << QStringLiteral("lunar");
        QTest::newRow("lunar, in 205 days, list")
            << lunarLater << false << 620 << QStringLiteral("whole");
        QTest::newRow("lunar, too narrow for its lunar date")
            << lunarToday << true << 150 << QStringLiteral("cut");
        // Gregorian items have no shorter form, so at 240 they stay whole and at 170 the overdue
        // date is cut.
        QTest::newRow("overdue, agenda") << overdue << true << 240 << QStringLiteral("whole");
        QTest::newRow("in 358 days, agenda") << later << true << 240 << QStringLiteral("whole");
        QTest::newRow("overdue, too narrow for its date")
            << overdue << true << 170 << QStringLiteral("cut");
    }
    void countdownIsShownWhole() {
        QFETCH(DayItem, item);
        QFETCH(bool, compact);
        QFETCH(int, width);
        QFETCH(QString, date);

        // The row is sized by hand to its heightForWidth at the given width instead of through a
        // layout, so the checks see exactly that width.
        ViewsFixture views({item});
        QWidget window;
        auto* row = new ItemRow(*views.state, compact, &window);
        row->setItem(item);
        row->setGeometry(0, 0, width, row->heightForWidth(width));
        window.resize(row->size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const ItemStatus& status = row->status();
        InkLabel* dateLabel = row->dateLabel();
        InkLabel* countdownLabel = row->countdownLabel();
        // The countdown label shows its full text at every width in the data.
        QCOMPARE(countdownLabel->shownText(), status.countdown);
        const QString shown = dateLabel->shownText();
        if (date == QLatin1String("whole")) {
            QCOMPARE(shown, status.date);
        } else if (date == QLatin1String("lunar")) {
            QCOMPARE(shown, status.shortDate);
        } else if (date == QLatin1String("uncut")) {
            QVERIFY2(shown == status.date || shown == status.shortDate, qPrintable(shown));
        } else {
            // A cut date ends in an ellipsis, U+2026, and what comes before it is a prefix of the
            // full date.
            QVERIFY2(shown.endsWith(QChar(0x2026)) && status.date.startsWith(shown.chopped(1)),
                     qPrintable(shown));
        }

        // The countdown starts 8 pixels after the date's drawn text, and ends before the menu.
        const qreal drawn = QFontMetricsF(dateLabel->font()).horizontalAdvance(shown);
        const qreal gap = countdownLabel->x() - (dateLabel->x() + drawn);
        QVERIFY2(gap >= 7.75 && gap < 9.25, qPrintable(QString::number(gap)));
        QVERIFY(dateLabel->geometry().right() < countdownLabel->geometry().left());
        QVERIFY(countdownLabel->geometry().right() < row->actionsButton()->geometry().left());
        // The laid-out height must equal RowHeightEstimate for the same item, width, day and
        // calendar, so estimated heights match real rows.
        QCOMPARE(row->height(), RowHeightEstimate(compact)(item, width, views.state->currentDay(),
                                                           views.state->calendar()));
    }

    // A task on 03.08 is overdue on 2025.03.15 while one on 03.16 is not; only the first row's
    // image may hold the orange, matched when each channel is within 7.
    void overdueCountdownIsOrange() {
        RowView late(makeItem(ItemKind::task, QStringLiteral("交水费"), Day(2025, 3, 8)));
        RowView soon(makeItem(ItemKind::task, QStringLiteral("看牙"), Day(2025, 3, 16)));
        QVERIFY(late.row->status().overdue);
        QVERIFY(!soon.row->status().overdue);
        // The colour is read at paint time: look for it in the rendered row.
        const QImage lateImage = late.row->grab().toImage();
        const QImage soonImage = soon.row->grab().toImage();
        auto contains = [](const QImage& image, const QColor& color) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (qAbs(pixel.red() - color.red()) < 8 &&
                        qAbs(pixel.green() - color.green()) < 8 &&
                        qAbs(pixel.blue() - color.blue()) < 8)
                        return true;
                }
            return false;
        };
        QVERIFY(contains(lateImage, Ink::orange()));
        QVERIFY(!contains(soonImage, Ink::orange()));
    }

    // Every kind gets edit, an importance entry whose text flips with the flag, a separator and
    // delete last; tasks add a completion entry whose text flips with completion.
    void menuEntriesByKind_data() {
        QTest::addColumn<DayItem>("item");
        QTest::addColumn<QStringList>("entries");
        const QString separator = QStringLiteral("—");
        QTest::newRow("open task")
            << makeItem(ItemKind::task, QStringLiteral("读书"))
            << QStringList{QStringLiteral("编辑"), QStringLiteral("标记重要"),
                           QStringLiteral("标记完成"), separator, QStringLiteral("删除")};
        QTest::newRow("important completed task")
            << important(completed(makeItem(ItemKind::task, QStringLiteral("读书"))))
            << QStringList{QStringLiteral("编辑"), QStringLiteral("取消重要标记"),
                           QStringLiteral("恢复为待办"), separator, QStringLiteral("删除")};
        QTest::newRow("birthday") << makeItem(ItemKind::birthday, QStringLiteral("妈妈"),
                                              Day(1960, 3, 20))
                                  << QStringList{QStringLiteral("编辑"), QStringLiteral("标记重要"),
                                                 separator, QStringLiteral("删除")};
        QTest::newRow("important anniversary")
            << important(makeItem(ItemKind::anniversary, QStringLiteral("相识"), Day(2019, 1, 1)))
            << QStringList{QStringLiteral("编辑"), QStringLiteral("取消重要标记"), separator,
                           QStringLiteral("删除")};
    }
    void menuEntriesByKind() {
        QFETCH(DayItem, item);
        QFETCH(QStringList, entries);
        RowView view(item);
        QCOMPARE(view.menuEntries(), entries);
        QCOMPARE(view.row->actionsButton()->accessibleName(),
                 item.title + QStringLiteral("的更多操作"));
        // The actions button is a fixed 24×24 and its accessible name is built from the item's
        // title.
        QCOMPARE(view.row->actionsButton()->size(), QSize(24, 24));
        // Birthdays and anniversaries have no completion control.
        QCOMPARE(view.row->completionButton() != nullptr, item.kind == ItemKind::task);
    }

    // Entries are triggered in this order on the single stored item: the importance and completion
    // changes land in the state, then edit opens the editor on that item's id.
    void menuEntriesCallTheState() {
        const DayItem task = makeItem(ItemKind::task, QStringLiteral("读书"));
        RowView view(task);
        view.menuEntry(QStringLiteral("标记重要"))->trigger();
        QVERIFY(view.state().items().first().important);
        view.menuEntry(QStringLiteral("标记完成"))->trigger();
        QVERIFY(view.state().items().first().isCompleted());
        view.menuEntry(QStringLiteral("编辑"))->trigger();
        QVERIFY(view.state().showingEditor());
        QCOMPARE(view.state().editing()->id, task.id);
    }

    // "删除" is drawn in the red of the confirmation's button, in light and dark; the other
    // entries keep the menu's own text colour.
    void deleteEntryIsRed_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Counts strongly red pixels (red above 170, green and blue below 120) within each entry's
    // rectangle of a grab of the popped-up menu: more than 10 in delete, none in edit. The
    // appearance goes back to light afterwards.
    void deleteEntryIsRed() {
        QFETCH(bool, dark);
        setEffectiveAppearance(dark ? Appearance::dark : Appearance::light);
        RowView view(makeItem(ItemKind::task, QStringLiteral("读书")));
        ActionsMenu* menu = view.row->actionsMenu();
        menu->popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage image = menu->grab().toImage();
        const auto reddish = [&image](const QRect& area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += c.red() > 170 && c.green() < 120 && c.blue() < 120;
                }
            return count;
        };
        QVERIFY(reddish(menu->actionGeometry(view.menuEntry(QStringLiteral("删除")))) > 10);
        QCOMPARE(reddish(menu->actionGeometry(view.menuEntry(QStringLiteral("编辑")))), 0);
        menu->close();
        setEffectiveAppearance(Appearance::light);
    }

    // A click completes the task and sets the state's feedback; the row is then given the
    // completed copy, which renames the same control, and Space on it restores the task.
    void completionControl() {
        const DayItem task = makeItem(ItemKind::task, QStringLiteral("买牛奶"));
        RowView view(task);
        QAbstractButton* control = view.row->completionButton();
        QCOMPARE(control->accessibleName(), QStringLiteral("完成买牛奶"));
        QCOMPARE(control->size(), QSize(26, 26));
        QTest::mouseClick(control, Qt::LeftButton);
        const DayItem done = view.state().items().first();
        QVERIFY(done.isCompleted());
        QCOMPARE(view.state().feedback(), QStringLiteral("完成一件小事"));

        view.row->setItem(done);
        QCOMPARE(control->accessibleName(), QStringLiteral("恢复买牛奶为待办"));
        QTest::keyClick(control, Qt::Key_Space);
        QVERIFY(!view.state().items().first().isCompleted());
    }

    void titleOpensTheEditor() {
        const DayItem task = makeItem(ItemKind::task, QStringLiteral("整理照片"));
        RowView view(task);
        QCOMPARE(view.row->titleButton()->accessibleName(), QStringLiteral("整理照片"));
        QTest::mouseClick(view.row->titleButton(), Qt::LeftButton);
        QVERIFY(view.state().showingEditor());
        QCOMPARE(*view.state().editing(), task);
    }

    // The star's name is checked both on the widget and through its QAccessible interface, which
    // is what assistive tools read.
    void completedImportantTitle() {
        RowView view(important(completed(makeItem(ItemKind::task, QStringLiteral("交报告")))));
        auto* title = static_cast<TitleButton*>(view.row->titleButton());
        QVERIFY(title->font().strikeOut());
        QCOMPARE(title->color(), Ink::secondary());
        QVERIFY(title->star()->isVisible());
        QCOMPARE(title->star()->accessibleName(), QStringLiteral("重要"));
        QAccessibleInterface* star = QAccessible::queryAccessibleInterface(title->star());
        QCOMPARE(star->text(QAccessible::Name), QStringLiteral("重要"));
        // The star sits right after the title, on its first line.
        QVERIFY(title->star()->geometry().left() > 0);
        QVERIFY(title->star()->geometry().bottom() < title->height());

        RowView plain(makeItem(ItemKind::task, QStringLiteral("交报告")));
        auto* plainTitle = static_cast<TitleButton*>(plain.row->titleButton());
        QVERIFY(!plainTitle->font().strikeOut());
        QCOMPARE(plainTitle->color(), Ink::primary());
        QVERIFY(!plainTitle->star()->isVisible());
    }

    // Compact mode changes only the title's pixel size, 16 to 14; the weight and the 12-pixel note
    // stay the same.
    void compactChangesOnlyTheTitleSize() {
        const DayItem item =
            withNote(makeItem(ItemKind::anniversary, QStringLiteral("相识"), Day(2019, 3, 1)),
                     QStringLiteral("在图书馆"));
        RowView full(item);
        RowView compact(item, true);
        QCOMPARE(full.row->titleButton()->font().pixelSize(), 16);
        QCOMPARE(compact.row->titleButton()->font().pixelSize(), 14);
        QCOMPARE(full.row->titleButton()->font().weight(), QFont::Medium);
        QCOMPARE(compact.row->titleButton()->font().weight(), QFont::Medium);
        QCOMPARE(full.row->noteLabel()->font().pixelSize(), 12);
        QCOMPARE(compact.row->noteLabel()->font().pixelSize(), 12);
    }

    // An empty note hides the label, but a note of spaces still shows; four lines or a long
    // paragraph are both held to two lines.
    void note_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << QString() << false << 0;
        QTest::newRow("only spaces") << QStringLiteral("   ") << true << 1;
        QTest::newRow("two lines") << QStringLiteral("第一行\n第二行") << true << 2;
        QTest::newRow("many lines") << QStringLiteral("一\n二\n三\n四") << true << 2;
        QTest::newRow("long text") << QStringLiteral("很长的备注").repeated(60) << true << 2;
    }
    void note() {
        QFETCH(QString, note);
        QFETCH(bool, shown);
        QFETCH(int, lines);
        RowView view(withNote(makeItem(ItemKind::task, QStringLiteral("读书")), note));
        InkLabel* label = view.row->noteLabel();
        QCOMPARE(label->isVisible(), shown);
        if (!shown)
            return;
        // Shown verbatim to a screen reader, cut to two lines on screen.
        QCOMPARE(label->text(), note);
        // The label's height must be the line count times the font's line height within 1.5
        // pixels, so about two lines for the four-line note, and it must end inside the row.
        const qreal line = QFontMetricsF(label->font()).height();
        QVERIFY2(qAbs(label->height() - lines * line) <= 1.5,
                 qPrintable(QString::number(label->height())));
        QVERIFY(label->geometry().bottom() < view.row->height());
    }

    // Four repeats of a long title must wrap onto at least three lines while staying left of the
    // actions button; the row then grows to its heightForWidth.
    void longTitleWrapsAndGrowsTheRow() {
        const QString title =
            QStringLiteral("这是一条非常非常长的待办事项标题，用来确认换行").repeated(4);
        RowView view(important(makeItem(ItemKind::task, title)));
        const int line = QFontMetrics(view.row->titleButton()->font()).height();
        QVERIFY(view.row->titleButton()->height() >= 3 * line);
        QVERIFY(view.row->titleButton()->geometry().right() <
                view.row->actionsButton()->geometry().left());
        QCOMPARE(view.row->height(), view.row->heightForWidth(view.row->width()));
    }

    // Walks the confirmation through three outcomes, cancel by click, cancel by Escape, and
    // delete; settle runs pending events before each check, and the item count shows that only the
    // last one removes anything.
    void deleteOnlyAfterConfirmation() {
        const DayItem task = makeItem(ItemKind::task, QStringLiteral("旧的计划"));
        RowView view(task);
        view.menuEntry(QStringLiteral("删除"))->trigger();
        ViewsFixture::settle();
        // The menu entry alone deletes nothing.
        QCOMPARE(view.state().items().size(), 1);
        QVERIFY(view.row->confirmDelete());
        QMessageBox* box = view.confirmation();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("删除“旧的计划”？"));
        QCOMPARE(box->windowTitle(), QStringLiteral("删除记录"));
        QCOMPARE(box->informativeText(), QStringLiteral("此操作会移除这条记录。"));
        QCOMPARE(box->buttonRole(view.confirmationButton(QStringLiteral("删除"))),
                 QMessageBox::DestructiveRole);
        QCOMPARE(box->buttonRole(view.confirmationButton(QStringLiteral("取消"))),
                 QMessageBox::RejectRole);
        QCOMPARE(box->escapeButton(), view.confirmationButton(QStringLiteral("取消")));
        // The width an alert reads well at: the message stays on one line and the question
        // (also the window's title) is not cut.
        QVERIFY(box->width() >= DialogLook::readableWidth);
        // Exactly two labels carry text, the question and the informative line, and each must fit
        // its label's width on one line.
        int texts = 0;
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue; // the icon
            ++texts;
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                    label->contentsRect().width());
        }
        QCOMPARE(texts, 2);
        // A confirmation belongs to the main window: no minimise or maximise button.
        QVERIFY(box->windowFlags() & Qt::CustomizeWindowHint);
        QVERIFY(
            !(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        // Cancel: nothing changes and the question closes.
        QTest::mouseClick(view.confirmationButton(QStringLiteral("取消")), Qt::LeftButton);
        ViewsFixture::settle();
        QCOMPARE(view.state().items().size(), 1);
        // confirmDelete reports whether the row has a question open; after cancel it is false and
        // the box can no longer be found.
        QVERIFY(!view.row->confirmDelete());
        QVERIFY(!view.confirmation());

        // Escape is the same as cancel.
        view.menuEntry(QStringLiteral("删除"))->trigger();
        ViewsFixture::settle();
        QTest::keyClick(view.confirmation(), Qt::Key_Escape);
        ViewsFixture::settle();
        QCOMPARE(view.state().items().size(), 1);
        QVERIFY(!view.row->confirmDelete());

        // "删除" deletes.
        view.menuEntry(QStringLiteral("删除"))->trigger();
        ViewsFixture::settle();
        QTest::mouseClick(view.confirmationButton(QStringLiteral("删除")), Qt::LeftButton);
        ViewsFixture::settle();
        QVERIFY(view.state().items().isEmpty());
        QVERIFY(!view.row->confirmDelete());
        QCOMPARE(view.state().feedback(), QStringLiteral("已删除"));
    }

    // A long title makes the question wrap within a bounded width, every line of it shown:
    // Han text, and a run without any break.
    void deleteQuestionWrapsLongTitles_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("han") << QStringLiteral(
            "整理阁楼里外婆留下的旧相册、信件与明信片，按年份装进防潮箱，顺便把那台老式收音机送去修"
            "理，"
            "再给表姐寄一份目录和几张复印的照片，附上一封长长的信");
        QTest::newRow("unbroken") << QString(70, QLatin1Char('W'));
    }
    // The box stays within 620 pixels, the window's width, whichever way the title breaks; the
    // wrapped question label is at least as tall as its heightForWidth and lies inside the box.
    void deleteQuestionWrapsLongTitles() {
        QFETCH(QString, title);
        RowView view(makeItem(ItemKind::task, title));
        view.menuEntry(QStringLiteral("删除"))->trigger();
        ViewsFixture::settle();
        QMessageBox* box = view.confirmation();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY2(box->width() <= 620, qPrintable(QString::number(box->width())));
        auto* question = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(question);
        QCOMPARE(question->text(), QStringLiteral("删除“") + title + QStringLiteral("”？"));
        QVERIFY(question->wordWrap());
        // The label is as tall as its wrapped text needs and lies within the box.
        QVERIFY(question->heightForWidth(question->width()) <= question->height());
        QVERIFY(box->rect().contains(question->geometry()));
        QTest::keyClick(box, Qt::Key_Escape);
        ViewsFixture::settle();
    }

    // Markup in a title stays literal in the question string, and the box's PlainText format shows
    // the tags as characters.
    void deleteQuestionKeepsOddTitlesAsText() {
        QCOMPARE(deleteQuestion(QStringLiteral("<b>粗体</b>")),
                 QStringLiteral("删除“<b>粗体</b>”？"));
        RowView view(makeItem(ItemKind::task, QStringLiteral("<b>粗体</b>")));
        view.menuEntry(QStringLiteral("删除"))->trigger();
        ViewsFixture::settle();
        QCOMPARE(view.confirmation()->textFormat(), Qt::PlainText);
        QTest::keyClick(view.confirmation(), Qt::Key_Escape);
        ViewsFixture::settle();
    }

    // Unparsable stored bytes leave the state unable to write, yet the row's completion and
    // actions buttons stay enabled and the title still opens the editor.
    void readOnlyRowsStayActive() {
        ViewsFixture views;
        views.fixture.storeBytes("{ broken");
        AppState state(views.fixture.services());
        ViewsFixture::settle();
        QVERIFY(!state.canWrite());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* row = new ItemRow(state, false, &window);
        const DayItem task = makeItem(ItemKind::task, QStringLiteral("读书"));
        row->setItem(task);
        layout->addWidget(row);
        ViewsFixture::showAt(window, QSize(600, 120));
        QVERIFY(row->completionButton()->isEnabled());
        QVERIFY(row->actionsButton()->isEnabled());
        QTest::mouseClick(row->titleButton(), Qt::LeftButton);
        QVERIFY(state.showingEditor()); // the editor still opens, read-only
    }
};

QTEST_MAIN(ItemRowTest)
#include "tst_itemrow.moc"
