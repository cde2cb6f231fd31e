#pragma once

#include "model/DayItem.h"
#include "ui/lists/RowHeightEstimate.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <vector>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class ItemRow;

// A scrolling column of item rows, each followed by a divider (the last one too), that builds
// rows only for the items on screen and recycles them as it scrolls. Rows it has not built are
// counted at an estimated height, replaced by the measured one when they come into view; the
// item at the top of the view stays put while that happens. Measurements last until the next
// setItems(), so the cost of showing a list grows with the rows on screen, not with the items.
class ItemListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Spacing {
        int padding;       // around the column
        int gapAbove;      // between a row and its divider
        int gapBelow;      // between a divider and the next row
        int trailing = -1; // right of the column when it differs from `padding`
    };

    ItemListView(AppState& state, bool compact, Spacing spacing, QWidget* parent = nullptr);

    // Shows `items` in this order. The view keeps the item at its top in place unless
    // `scrollToTop` asks to start again from the first item.
    void setItems(const QList<DayItem>& items, bool scrollToTop);
    const QList<DayItem>& items() const { return m_items; }

    // The rows built right now, in item order (including one beyond each edge of the view).
    QList<ItemRow*> builtRows() const;
    // Scrolls so that the item at `index` is wholly in view.
    void ensureItemVisible(int index);
    int contentHeight() const;

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void estimateHeights(int rowWidth);
    int slotHeight(int index) const;
    void rebuildTops();
    int indexAt(int contentY) const;
    int rowTop(int index) const;
    ItemRow* takeRow(int index, QHash<QUuid, ItemRow*>& spare);
    // Builds the row of `index` if needed and takes its height; true when that changed it.
    bool measure(int index, QHash<QUuid, ItemRow*>& spare);
    void relayout();
    void updateScrollRange();
    void setScrollQuietly(int value);
    void chainFocus();
    void paintViewport();
    void focusMoved(QWidget* now);

    AppState& m_state;
    bool m_compact;
    Spacing m_spacing;
    RowHeightEstimate m_estimate;

    QList<DayItem> m_items;
    std::vector<int> m_heights;
    std::vector<char> m_measured;
    std::vector<int> m_tops; // top of each slot below the padding; one more than items
    int m_rowWidth = -1;
    bool m_inLayout = false;

    QHash<int, ItemRow*> m_active; // by item index
    QList<ItemRow*> m_pool;
    QList<ItemRow*> m_chained;
};

} // namespace kelmo::ui
