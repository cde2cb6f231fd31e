#pragma once

#include "model/DayItem.h"
#include "ui/lists/RowEstimateCache.h"
#include "ui/lists/RowHeightEstimate.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QTimer>
#include <QUuid>
#include <chrono>
#include <optional>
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
// Of a long list with many rows not estimated before, only those near the view are estimated
// at once; the others count at a provisional height until they are estimated while idle.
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
    // Shows the state's items at `positions` (in AppState::items()), in this order, without
    // copying them: the view reads them only while the document is the one they were given
    // for, and otherwise keeps its rows as they are until it is given the new positions.
    void showDocumentItems(std::vector<qsizetype> positions, bool scrollToTop);
    qsizetype count() const { return m_count; }
    // A copy of the items shown, in order (empty while the document they came from has been
    // replaced and the view not yet given the new positions).
    QList<DayItem> items() const;

    // The rows built right now, in item order (including one beyond each edge of the view).
    QList<ItemRow*> builtRows() const;
    // Scrolls so that the item at `index` is wholly in view.
    void ensureItemVisible(int index);
    int contentHeight() const;
    // Whether the rows of the document's other items are still being estimated while idle.
    bool estimatingAhead() const;
    // Whether some rows of a long list looked at for the first time are still counted at a
    // provisional height (its scroll range settles while idle).
    bool settling() const;
    // How long one turn of that idle work may run; tests shorten it to look between turns.
    void setIdleSlice(std::chrono::nanoseconds length);

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    const DayItem& itemAt(qsizetype index) const;
    bool readable() const;
    // The item at the top of the view, to keep in place when the items are replaced.
    struct Anchor {
        std::optional<QUuid> id;
        qsizetype position = -1; // in the document, when the items came from it
        int offset = 0;
        int scroll = 0;
    };
    Anchor anchor(bool scrollToTop) const;
    void adopt(const Anchor& anchor);
    // Where the anchor's item is shown now, or -1.
    qsizetype find(const Anchor& anchor) const;
    // Rows this far from `around` (the row at the top of the view) are estimated at once.
    static constexpr qsizetype nearRows = 64;
    void estimateHeights(int rowWidth, qsizetype around);
    // Estimates the document's items that have no estimate yet, in slices short enough not to
    // hold up input, while nothing else is waiting: the first look at another section (after
    // a new document or day) then finds its rows' heights.
    void estimateAhead();
    struct Slice;
    // Estimates rows counted at a provisional height while the slice lasts.
    void settle(Slice& slice);
    int slotHeight(int index) const;
    void rebuildTops();
    int indexAt(int contentY) const;
    int rowTop(int index) const;
    ItemRow* takeRow(int index, QHash<QUuid, ItemRow*>& spare);
    // Builds the row of `index` if needed and takes its height; true when that changed it.
    bool measure(int index, QHash<QUuid, ItemRow*>& spare);
    void relayout();
    void updateScrollRange();
    // `withRange`: the scroll range is made anew first, as quietly.
    void setScrollQuietly(int value, bool withRange = false);
    // The row at the top of the view and how far its top lies above the view's, and the scroll
    // value that puts it there again once the rows' tops have moved.
    struct TopRow {
        int index;
        int offset;
    };
    TopRow topRow() const;
    int scrollKeeping(TopRow row) const;
    void chainFocus();
    void paintViewport();
    void focusMoved(QWidget* now);

    AppState& m_state;
    bool m_compact;
    Spacing m_spacing;
    RowHeightEstimate m_estimate;
    RowEstimateCache m_estimates{m_estimate};
    QTimer* m_ahead = nullptr;
    // About a tenth of a frame.
    std::chrono::nanoseconds m_slice = std::chrono::milliseconds(2);
    qsizetype m_aheadFrom = 0; // the document position estimateAhead() goes on from
    // Rows (by index, in document order) counted at a provisional height, from m_unsettledFrom.
    std::vector<qsizetype> m_unsettled;
    size_t m_unsettledFrom = 0;

    // The items shown: a list of the view's own, or positions in the state's items, valid
    // while the document's revision is m_revision.
    QList<DayItem> m_own;
    std::vector<qsizetype> m_positions;
    bool m_fromDocument = false;
    quint64 m_revision = 0;
    qsizetype m_count = 0;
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
