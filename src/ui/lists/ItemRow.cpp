/*
 * ItemRow shows one DayItem as a row: a completion button for tasks or a drawn mark for other
 * kinds, a title button, a status line that is either a plain text or a date beside a countdown,
 * an optional elapsed line and note, and a ⋯ button that opens an actions menu. setItem fills
 * these children from the item and from the state's current day and calendar, then lays them out.
 * layoutChildren gets their rectangles from RowLayout::arrange, which measures the texts through
 * ChildTexts. It remembers the width it laid out for, so heightForWidth and resizeEvent redo the
 * work only when that width changes. Every action calls AppState with the item the row holds at
 * that moment.
 */
#include "ui/lists/ItemRow.h"

#include "state/AppState.h"
#include "ui/lists/ActionsMenu.h"
#include "ui/lists/DeleteConfirmation.h"
#include "ui/lists/InkLabel.h"
#include "ui/lists/ItemRowMetrics.h"
#include "ui/lists/PlainButton.h"
#include "ui/lists/TitleButton.h"
#include "ui/style/DisplayText.h"
#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace kelmo::ui {

namespace {
// The label is parented to the row, so Qt deletes it along with the row.
InkLabel* statusLabel(const QFont& font, std::function<QColor()> color, QWidget* parent) {
    auto* label = new InkLabel(font, std::move(color), parent);
    label->setSingleLine(true);
    return label;
}
} // namespace

// The row's texts measured as its children lay them out.
class ItemRow::ChildTexts : public RowTexts {
public:
    // Holds a reference to the row, so it must not outlive it; layoutChildren makes one on the
    // stack for a single arrange call.
    explicit ChildTexts(ItemRow& row) : m_row(row) {}

    // Setting the title also measures it: the size setTitle returns is what the layout uses, in a
    // font chosen by compactness and completion.
    QSize title(int width) override {
        const DayItem& item = m_row.m_item;
        return m_row.m_title->setTitle(item.title,
                                       RowMetrics::titleFont(m_row.m_compact, item.isCompleted()),
                                       item.important, width);
    }
    // A dated status puts the date and countdown side by side, so the line is as tall as the
    // taller of the two; otherwise it is the single status text.
    int status() override {
        if (m_row.m_status.kind != ItemStatus::Kind::dated)
            return m_row.m_statusText->sizeHint().height();
        return std::max(m_row.m_date->sizeHint().height(), m_row.m_countdown->sizeHint().height());
    }
    int elapsed() override { return m_row.m_elapsed->sizeHint().height(); }
    int note(int width) override { return m_row.m_note->heightForWidth(width); }

private:
    ItemRow& m_row;
};

// Builds every child once; setItem only fills, shows and hides them, so a row can be reused for
// another item. The lambdas read m_item when triggered, so they act on whatever item the row holds
// at that moment.
ItemRow::ItemRow(AppState& state, bool compact, QWidget* parent)
    : QWidget(parent), m_state(state), m_compact(compact) {
    m_completion = new PlainButton(this);
    m_completion->setBox(QSize(RowMetrics::markBox, RowMetrics::markBox));
    m_completion->setFocusRadius(RowMetrics::markBox / 2.0);
    connect(m_completion, &QAbstractButton::clicked, this,
            [this] { m_state.toggleCompleted(m_item); });

    m_title = new TitleButton(this);
    connect(m_title, &QAbstractButton::clicked, this, [this] { m_state.edit(m_item); });

    m_statusText = statusLabel(RowMetrics::statusFont(), &Ink::secondary, this);
    m_date = statusLabel(RowMetrics::statusFont(), &Ink::secondary, this);
    m_countdown = statusLabel(
        RowMetrics::countdownFont(),
        [this] { return m_status.overdue ? Ink::orange() : Ink::accent(); }, this);
    m_elapsed = statusLabel(RowMetrics::statusFont(), &Ink::secondary, this);
    m_note = new InkLabel(RowMetrics::noteFont(), &Ink::secondary, this);
    m_note->setMaxLines(RowMetrics::noteLines);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_actions = new PlainButton(this);
    m_actions->setSymbol(QStringLiteral("ellipsis"), RowMetrics::menuGlyph);
    m_actions->setBox(QSize(RowMetrics::menuBox, RowMetrics::menuBox));
    m_actions->setColor(&Ink::secondary);
    m_actions->setFocusRadius(5);
    // The important and complete entries start without text; setItem names them for each item.
    m_menu = new ActionsMenu(this);
    m_editAction = m_menu->addAction(QStringLiteral("编辑"));
    m_importantAction = m_menu->addAction(QString());
    m_completeAction = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_deleteAction = m_menu->addDestructiveAction(QStringLiteral("删除"));
    connect(m_editAction, &QAction::triggered, this, [this] { m_state.edit(m_item); });
    connect(m_importantAction, &QAction::triggered, this,
            [this] { m_state.toggleImportant(m_item); });
    connect(m_completeAction, &QAction::triggered, this,
            [this] { m_state.toggleCompleted(m_item); });
    connect(m_deleteAction, &QAction::triggered, this, &ItemRow::askToDelete);
    m_actions->setToolTip(QStringLiteral("更多操作"));
    // Under the button, its right edge on the button's, so that the menu opens towards the
    // window's inside: the button sits at the row's right end.
    connect(m_actions, &QAbstractButton::clicked, this, [this] {
        // Puts the menu's right edge on the button's right edge: with a button 28 wide and a menu
        // 200 wide, x is 28 − 200 = −172, and y leaves a 2-pixel gap below the button.
        const QPoint below(m_actions->width() - m_menu->sizeHint().width(),
                           m_actions->height() + 2);
        m_menu->popup(m_actions->mapToGlobal(below));
    });

    // Height-for-width lets the owner ask heightForWidth for a given width, while the vertical
    // size stays fixed at that answer.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QAbstractButton* ItemRow::completionButton() const {
    // Only tasks show the completion button, so other kinds report none.
    return m_item.kind == ItemKind::task ? m_completion : nullptr;
}
QAbstractButton* ItemRow::titleButton() const {
    return m_title;
}
QAbstractButton* ItemRow::actionsButton() const {
    return m_actions;
}

// Follows the visual order left to right; the completion button joins only for tasks, since it is
// hidden otherwise.
QList<QWidget*> ItemRow::focusChain() const {
    QList<QWidget*> chain;
    if (m_item.kind == ItemKind::task)
        chain << m_completion;
    chain << m_title << m_actions;
    return chain;
}

void ItemRow::setItem(const DayItem& item) {
    // The day and calendar are part of the equality check because the status, countdown and
    // elapsed texts depend on them, so the same item still refreshes after the day changes.
    const Day today = m_state.currentDay();
    const Calendar calendar = m_state.calendar();
    if (m_hasItem && today == m_today && calendar == m_calendar && item == m_item)
        return;
    const ItemStatus status = itemStatus(item, today, calendar);
    m_item = item;
    m_today = today;
    m_calendar = calendar;
    m_status = status;
    // m_lines decides whether the elapsed and note lines exist at all; both visibility and layout
    // follow it.
    m_lines = RowLines::of(item, today, calendar);
    m_hasItem = true;

    const bool task = item.kind == ItemKind::task;
    const bool completed = item.isCompleted();
    const QString name = DisplayText::line(item.title);
    m_completion->setVisible(task);
    if (task) {
        m_completion->setSymbol(completed ? QStringLiteral("checkmark.circle.fill")
                                          : QStringLiteral("circle"),
                                RowMetrics::completionGlyph);
        m_completion->setColor(completed ? &Ink::accent : &Ink::secondary);
        // The accessible name says what a click would do: restore a completed task, or complete an
        // open one.
        m_completion->setAccessibleName(completed ? QStringLiteral("恢复") + name +
                                                        QStringLiteral("为待办")
                                                  : QStringLiteral("完成") + name);
    }
    m_title->setColor(completed ? &Ink::secondary : &Ink::primary);
    m_actions->setAccessibleName(name + QStringLiteral("的更多操作"));

    const bool dated = status.kind == ItemStatus::Kind::dated;
    m_statusText->setVisible(!dated);
    m_date->setVisible(dated);
    m_countdown->setVisible(dated);
    if (dated) {
        m_date->setText(status.date);
        m_date->setShortText(status.shortDate);
        m_countdown->setText(status.countdown);
    } else {
        m_statusText->setText(statusText(status.kind));
    }
    m_elapsed->setVisible(m_lines.elapsed);
    if (m_lines.elapsed)
        m_elapsed->setText(elapsedText(status.elapsedDays.value_or(0)));
    m_note->setVisible(m_lines.note);
    m_note->setText(item.note);

    m_importantAction->setText(item.important ? QStringLiteral("取消重要标记")
                                              : QStringLiteral("标记重要"));
    m_completeAction->setVisible(task);
    m_completeAction->setText(completed ? QStringLiteral("恢复为待办")
                                        : QStringLiteral("标记完成"));

    // Forces layoutChildren to run again even at the same width, because the texts may have
    // changed.
    m_laidOutWidth = -1;
    layoutChildren(width());
    // Tells the owner that the height for a width may now differ.
    updateGeometry();
    update();
}

int ItemRow::heightForWidth(int width) const {
    // Measuring lays the children out as a side effect, hence the const_cast; the cached width
    // makes repeated calls at one width cheap.
    const_cast<ItemRow*>(this)->layoutChildren(width);
    return m_height;
}

QSize ItemRow::sizeHint() const {
    // Widths below 360 are measured as if they were 360.
    return QSize(360, heightForWidth(std::max(width(), 360)));
}

void ItemRow::resizeEvent(QResizeEvent*) {
    layoutChildren(width());
}

void ItemRow::layoutChildren(int width) {
    // Nothing is laid out before the first item arrives, and m_height keeps its previous value.
    if (width == m_laidOutWidth || !m_hasItem)
        return;
    m_laidOutWidth = width;
    const bool dated = m_status.kind == ItemStatus::Kind::dated;
    ChildTexts texts(*this);
    const RowLayout layout = RowLayout::arrange(m_lines, width, texts);

    m_completion->setGeometry(0, 0, RowMetrics::markBox, RowMetrics::markBox);
    m_title->setGeometry(layout.title);
    const QRect status = layout.status;
    if (dated) {
        // The countdown is what the line is for: it keeps its whole width and the date gives
        // way to it (a lunar item's by its lunar date alone, any date by being cut). Both
        // labels are as wide as their drawn texts, so that the spacing is the one seen.
        const int countdownWidth = m_countdown->shownWidth(status.width());
        const int dateWidth =
            m_date->shownWidth(status.width() - countdownWidth - RowMetrics::statusSpacing);
        const int dateHeight = m_date->sizeHint().height();
        const int countdownHeight = m_countdown->sizeHint().height();
        // Each label is centred vertically in the status rectangle because the two fonts have
        // different heights.
        m_date->setGeometry(status.left(), status.top() + (status.height() - dateHeight) / 2,
                            dateWidth, dateHeight);
        const int countdownLeft =
            status.left() + (dateWidth > 0 ? dateWidth + RowMetrics::statusSpacing : 0);
        m_countdown->setGeometry(countdownLeft,
                                 status.top() + (status.height() - countdownHeight) / 2,
                                 countdownWidth, countdownHeight);
    } else {
        const QSize text = m_statusText->sizeHint();
        m_statusText->setGeometry(status.left(), status.top(), text.width(), text.height());
    }
    if (m_lines.elapsed) {
        const QRect line = layout.elapsed;
        // The elapsed label is as wide as its text, clipped to the line's width.
        m_elapsed->setGeometry(line.left(), line.top(),
                               std::min(m_elapsed->sizeHint().width(), line.width()),
                               line.height());
    }
    if (m_lines.note)
        m_note->setGeometry(layout.note);
    // The ⋯ button is a square of side menuBox, placed at the top of the row's right end.
    m_actions->setGeometry(width - RowMetrics::menuBox, 0, RowMetrics::menuBox,
                           RowMetrics::menuBox);
    // This is the value heightForWidth returns for this width.
    m_height = layout.height;
}

void ItemRow::contextMenuEvent(QContextMenuEvent* event) {
    // The same entries as the ⋯ button, where the pointer is (or under the button for the
    // menu key).
    if (event->reason() == QContextMenuEvent::Mouse)
        m_menu->popup(event->globalPos());
    else
        m_actions->click();
    // Accepting keeps the event from reaching the parent widgets as well.
    event->accept();
}

void ItemRow::paintEvent(QPaintEvent*) {
    // Tasks have the completion button in this spot, so only the other kinds paint here.
    if (!m_hasItem || m_item.kind == ItemKind::task)
        return;
    // Birthdays and anniversaries show a mark that is neither a control nor a label.
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Ink::accent());
    const QString symbol =
        m_item.kind == ItemKind::birthday ? QStringLiteral("gift") : QStringLiteral("sparkles");
    Symbols::draw(painter, QRect(0, 0, RowMetrics::markBox, RowMetrics::markBox), symbol,
                  RowMetrics::kindGlyph);
}

void ItemRow::askToDelete() {
    // Stays true while the confirmation is open.
    m_confirmDelete = true;
    // The item is copied, so confirming removes the item that was asked about even if the row has
    // been given another item in the meantime.
    const DayItem item = m_item;
    // The row may be deleted before the confirmation ends; the QPointer then turns the reset into
    // a no-op, and the removal uses the captured state pointer instead of the row.
    QPointer<ItemRow> self(this);
    AppState* state = &m_state;
    confirmDeletion(
        this, item.title, [state, item] { state->remove(item); },
        [self] {
            if (self)
                self->m_confirmDelete = false;
        });
}

} // namespace kelmo::ui
