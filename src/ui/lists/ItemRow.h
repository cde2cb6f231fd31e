#pragma once

#include "model/DayItem.h"
#include "ui/lists/ItemStatus.h"
#include "ui/lists/RowLayout.h"

#include <QWidget>

class QAbstractButton;
class QAction;

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class ActionsMenu;
class InkLabel;
class PlainButton;
class TitleButton;

// One item with every action that applies to it: completing or reopening a task, opening it
// in the editor, marking it important and deleting it after a confirmation. Compact rows (the
// day agenda) differ only in a smaller title. A row can be given another item at any time, so
// that lists recycle rows as they scroll.
class ItemRow : public QWidget {
    Q_OBJECT
public:
    explicit ItemRow(AppState& state, bool compact = false, QWidget* parent = nullptr);

    // Shows `item` as of today's date in the state; nothing to do when the row shows it as of
    // that day already.
    void setItem(const DayItem& item);
    const DayItem& item() const { return m_item; }
    bool compact() const { return m_compact; }
    const ItemStatus& status() const { return m_status; }

    // True while the delete confirmation is open.
    bool confirmDelete() const { return m_confirmDelete; }

    QAbstractButton* completionButton() const;
    QAbstractButton* titleButton() const;
    QAbstractButton* actionsButton() const;
    ActionsMenu* actionsMenu() const { return m_menu; }
    InkLabel* dateLabel() const { return m_date; }
    InkLabel* countdownLabel() const { return m_countdown; }
    InkLabel* noteLabel() const { return m_note; }
    // The focusable controls in reading order.
    QList<QWidget*> focusChain() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ChildTexts;

    void layoutChildren(int width);
    void askToDelete();

    AppState& m_state;
    bool m_compact;
    DayItem m_item;
    Day m_today;
    std::optional<Calendar> m_calendar;
    ItemStatus m_status;
    RowLines m_lines;
    bool m_hasItem = false;
    bool m_confirmDelete = false;
    int m_laidOutWidth = -1;
    int m_height = 0;

    PlainButton* m_completion;
    TitleButton* m_title;
    InkLabel* m_statusText;
    InkLabel* m_date;
    InkLabel* m_countdown;
    InkLabel* m_elapsed;
    InkLabel* m_note;
    PlainButton* m_actions;
    ActionsMenu* m_menu;
    QAction* m_editAction;
    QAction* m_importantAction;
    QAction* m_completeAction;
    QAction* m_deleteAction;
};

} // namespace kelmo::ui
