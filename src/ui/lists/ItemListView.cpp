#include "ui/lists/ItemListView.h"

#include "state/AppState.h"
#include "ui/lists/ItemRow.h"
#include "ui/lists/ItemRowMetrics.h"
#include "ui/style/Ink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace kelmo::ui {

ItemListView::ItemListView(AppState& state, bool compact, Spacing spacing, QWidget* parent)
    : QAbstractScrollArea(parent), m_state(state), m_compact(compact), m_spacing(spacing),
      m_estimate(compact) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    m_tops.assign(1, 0);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusMoved(now); });
    m_ahead = new QTimer(this);
    m_ahead->setSingleShot(true);
    m_ahead->setInterval(0);
    connect(m_ahead, &QTimer::timeout, this, &ItemListView::estimateAhead);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        if (settling())
            m_ahead->start();
    });
}

const DayItem& ItemListView::itemAt(qsizetype index) const {
    return m_fromDocument ? m_state.items().at(m_positions[size_t(index)]) : m_own.at(index);
}

bool ItemListView::readable() const {
    return !m_fromDocument || m_state.documentRevision() == m_revision;
}

QList<DayItem> ItemListView::items() const {
    if (!readable())
        return {};
    QList<DayItem> copy;
    copy.reserve(m_count);
    for (qsizetype i = 0; i < m_count; ++i)
        copy.append(itemAt(i));
    return copy;
}

ItemListView::Anchor ItemListView::anchor(bool scrollToTop) const {
    // Remember which item sits at the top of the view and where, to keep it there. It is on
    // screen, so its row knows it even when the list it came from has changed since.
    Anchor anchor;
    anchor.scroll = verticalScrollBar()->value();
    if (scrollToTop || m_count == 0)
        return anchor;
    const int index = indexAt(anchor.scroll);
    if (const ItemRow* row = m_active.value(index, nullptr))
        anchor.id = row->item().id;
    else if (readable())
        anchor.id = itemAt(index).id;
    // Where it was in the document: after most changes it is still there.
    if (m_fromDocument)
        anchor.position = m_positions[size_t(index)];
    anchor.offset = m_spacing.padding + m_tops[size_t(index)] - anchor.scroll;
    return anchor;
}

void ItemListView::setItems(const QList<DayItem>& items, bool scrollToTop) {
    const Anchor kept = anchor(scrollToTop);
    m_own = items;
    m_positions.clear();
    m_fromDocument = false;
    m_count = items.size();
    adopt(kept);
}

void ItemListView::showDocumentItems(std::vector<qsizetype> positions, bool scrollToTop) {
    const Anchor kept = anchor(scrollToTop);
    m_own = {};
    m_positions = std::move(positions);
    m_fromDocument = true;
    m_revision = m_state.documentRevision();
    m_count = qsizetype(m_positions.size());
    adopt(kept);
}

void ItemListView::adopt(const Anchor& anchor) {
    const qsizetype found = anchor.id ? find(anchor) : -1;
    estimateHeights(std::max(1, m_rowWidth), std::max<qsizetype>(0, found));
    rebuildTops();
    updateScrollRange();

    int target = 0;
    if (anchor.id) {
        target = anchor.scroll;
        if (found >= 0)
            target = m_spacing.padding + m_tops[size_t(found)] - anchor.offset;
    }
    setScrollQuietly(target);
    relayout();
}

qsizetype ItemListView::find(const Anchor& anchor) const {
    if (m_fromDocument && anchor.position >= 0) {
        // An edit leaves it where it was, one removal or addition before it moves it by one;
        // only otherwise is the list searched for it.
        const QList<DayItem>& all = m_state.items();
        for (const qsizetype position :
             {anchor.position, anchor.position - 1, anchor.position + 1}) {
            if (position < 0 || position >= all.size() || all.at(position).id != *anchor.id)
                continue;
            const auto at = std::find(m_positions.begin(), m_positions.end(), position);
            if (at != m_positions.end())
                return at - m_positions.begin();
            break;
        }
    }
    for (qsizetype i = 0; i < m_count; ++i) {
        if (itemAt(i).id == *anchor.id)
            return i;
    }
    return -1;
}

void ItemListView::estimateHeights(int rowWidth, qsizetype around) {
    const Day today = m_state.currentDay();
    const Calendar calendar = m_state.calendar();
    m_heights.resize(size_t(m_count));
    m_measured.assign(size_t(m_count), 0);
    m_unsettled.clear();
    m_unsettledFrom = 0;
    if (m_fromDocument) {
        const QList<DayItem>& all = m_state.items();
        // Estimates made anew (a new document, day or width) are made for the other items
        // too, while idle; after a small change the few items it touched are estimated when
        // they are shown.
        const bool laidOut = rowWidth == m_rowWidth;
        if (m_estimates.begin(all.size(), m_state.documentRevision(), m_state.itemChanges(),
                              rowWidth, today, calendar) &&
            laidOut) {
            m_aheadFrom = 0;
            m_ahead->start();
        }
        std::vector<qsizetype> unknown;
        qint64 sum = 0; // of the heights known, for a provisional one
        for (qsizetype i = 0; i < m_count; ++i) {
            if (const int height = m_estimates.known(m_positions[size_t(i)]); height >= 0) {
                m_heights[size_t(i)] = height;
                sum += height;
            } else {
                unknown.push_back(i);
            }
        }
        // Many items not estimated before (a first look) are visited in the document's order,
        // where they and their texts lie one after another in memory (as they were read from the
        // file); in the order shown they lie all over it.
        constexpr size_t few = 64;
        if (unknown.size() > few) {
            std::vector<int> shownAt(size_t(all.size()), -1);
            for (const qsizetype i : unknown)
                shownAt[size_t(m_positions[size_t(i)])] = int(i);
            unknown.clear();
            for (qsizetype position = 0; position < all.size(); ++position) {
                if (shownAt[size_t(position)] >= 0)
                    unknown.push_back(shownAt[size_t(position)]);
            }
        }
        // Of very many, only the rows around the top of the view are estimated now; the others
        // count at the average height of the rest until they are estimated while idle, so that
        // a first look costs the rows near the view rather than the whole list. The rows on
        // screen are measured either way.
        const bool allNow = unknown.size() <= size_t(4 * nearRows);
        for (const qsizetype i : unknown) {
            if (allNow || std::abs(i - around) <= nearRows) {
                const qsizetype position = m_positions[size_t(i)];
                m_heights[size_t(i)] = m_estimates(position, all.at(position));
                sum += m_heights[size_t(i)];
            } else {
                m_unsettled.push_back(i);
            }
        }
        if (!m_unsettled.empty()) {
            const auto counted = m_count - qsizetype(m_unsettled.size());
            const int provisional = counted > 0 ? int(sum / counted) : RowMetrics::minimumHeight;
            for (const qsizetype i : m_unsettled)
                m_heights[size_t(i)] = provisional;
            // Before the list has its width, what it counts now is estimated again anyway.
            if (laidOut)
                m_ahead->start();
        }
        return;
    }
    // In the order shown, the items' texts lie all over memory: each is asked for a few items
    // ahead, so that it has arrived by the time its estimate reads it.
    constexpr qsizetype ahead = 8;
    for (qsizetype i = 0; i < m_count; ++i) {
        if (i + ahead < m_count)
            prefetch(m_own.at(i + ahead));
        m_heights[size_t(i)] = m_estimate(m_own.at(i), rowWidth, today, calendar);
    }
}

bool ItemListView::estimatingAhead() const {
    return m_ahead->isActive();
}

// A turn of idle work: it goes on while its time lasts, looked at every few items, and does
// at least one stride however short its time.
struct ItemListView::Slice {
    explicit Slice(std::chrono::nanoseconds length) : length(length.count()) { elapsed.start(); }
    bool goOn() { return std::exchange(first, false) || elapsed.nsecsElapsed() <= length; }

    qint64 length;
    QElapsedTimer elapsed;
    bool first = true;
};

void ItemListView::setIdleSlice(std::chrono::nanoseconds length) {
    m_slice = length;
}

void ItemListView::estimateAhead() {
    if (!m_fromDocument || m_rowWidth <= 0)
        return;
    const QList<DayItem>& all = m_state.items();
    if (m_estimates.begin(all.size(), m_state.documentRevision(), m_state.itemChanges(), m_rowWidth,
                          m_state.currentDay(), m_state.calendar()))
        m_aheadFrom = 0;
    Slice slice(m_slice);
    // The rows of the list shown come first, while its scroll bar is left alone: dragged, its
    // thumb must stay under the pointer, so the list settles once it is let go.
    if (settling() && readable() && !verticalScrollBar()->isSliderDown()) {
        settle(slice);
        if (settling()) {
            m_ahead->start();
            return;
        }
    }
    constexpr qsizetype stride = 256;
    qsizetype position = std::min(m_aheadFrom, all.size());
    while (position < all.size() && slice.goOn()) {
        const qsizetype end = std::min(all.size(), position + stride);
        for (; position < end; ++position) {
            if (m_estimates.known(position) < 0)
                m_estimates(position, all.at(position));
        }
    }
    m_aheadFrom = position;
    if (position < all.size())
        m_ahead->start();
}

void ItemListView::settle(Slice& slice) {
    const QList<DayItem>& all = m_state.items();
    constexpr size_t stride = 64;
    bool changed = false;
    while (settling() && slice.goOn()) {
        const size_t end = std::min(m_unsettled.size(), m_unsettledFrom + stride);
        for (; m_unsettledFrom < end; ++m_unsettledFrom) {
            const auto i = size_t(m_unsettled[m_unsettledFrom]);
            const qsizetype position = m_positions[i];
            const int height = m_estimates(position, all.at(position));
            // A row built since has its own height.
            if (!m_measured[i] && height != m_heights[i]) {
                m_heights[i] = height;
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    // Rows off screen change their heights: the row at the top of the view stays where it is,
    // and with it every row built (those in view are measured), so only the scroll bar moves.
    const TopRow top = topRow();
    rebuildTops();
    const int kept = scrollKeeping(top);
    // Quietly, the range too: a range that clamps the value on the way must not lay the rows
    // out anew at the clamped value.
    setScrollQuietly(kept, true);
    if (verticalScrollBar()->value() != kept)
        relayout();
}

ItemListView::TopRow ItemListView::topRow() const {
    const int scroll = verticalScrollBar()->value();
    const int index = indexAt(scroll);
    return {index, rowTop(index) - scroll};
}

int ItemListView::scrollKeeping(TopRow row) const {
    return rowTop(row.index) - row.offset;
}

bool ItemListView::settling() const {
    return m_unsettledFrom < m_unsettled.size();
}

QList<ItemRow*> ItemListView::builtRows() const {
    QList<int> indexes = m_active.keys();
    std::sort(indexes.begin(), indexes.end());
    QList<ItemRow*> rows;
    for (int i : indexes)
        rows << m_active.value(i);
    return rows;
}

int ItemListView::slotHeight(int index) const {
    return m_heights[index] + m_spacing.gapAbove + 1 + m_spacing.gapBelow;
}

void ItemListView::rebuildTops() {
    m_tops.resize(size_t(m_count) + 1);
    m_tops[0] = 0;
    for (qsizetype i = 0; i < m_count; ++i)
        m_tops[i + 1] = m_tops[i] + slotHeight(int(i));
}

int ItemListView::contentHeight() const {
    return 2 * m_spacing.padding + m_tops.back();
}

int ItemListView::rowTop(int index) const {
    return m_spacing.padding + m_tops[index];
}

int ItemListView::indexAt(int contentY) const {
    if (m_count == 0)
        return 0;
    const int y = contentY - m_spacing.padding;
    // The last slot whose top is at or above y.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    const int index = int(it - m_tops.begin()) - 1;
    return std::clamp(index, 0, int(m_count) - 1);
}

void ItemListView::updateScrollRange() {
    const int viewHeight = viewport()->height();
    verticalScrollBar()->setPageStep(viewHeight);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewHeight));
}

void ItemListView::setScrollQuietly(int value, bool withRange) {
    const bool wasInLayout = m_inLayout;
    m_inLayout = true;
    if (withRange)
        updateScrollRange();
    verticalScrollBar()->setValue(value);
    m_inLayout = wasInLayout;
}

ItemRow* ItemListView::takeRow(int index, QHash<QUuid, ItemRow*>& spare) {
    if (ItemRow* row = m_active.value(index, nullptr))
        return row;
    const DayItem& item = itemAt(index);
    ItemRow* row = spare.take(item.id);
    if (!row && !m_pool.isEmpty())
        row = m_pool.takeLast();
    if (!row)
        row = new ItemRow(m_state, m_compact, viewport());
    row->setItem(item);
    m_active.insert(index, row);
    return row;
}

bool ItemListView::measure(int index, QHash<QUuid, ItemRow*>& spare) {
    ItemRow* row = takeRow(index, spare);
    if (m_measured[index])
        return false;
    m_measured[index] = 1;
    const int height = row->heightForWidth(m_rowWidth);
    if (height == m_heights[index])
        return false;
    m_heights[index] = height;
    return true;
}

void ItemListView::relayout() {
    // The document changed after the view was given its positions: the rows stay as they
    // are until the new ones come, on this turn of the event loop.
    if (m_inLayout || !readable())
        return;
    m_inLayout = true;

    const int trailing = m_spacing.trailing < 0 ? m_spacing.padding : m_spacing.trailing;
    const int rowWidth = std::max(1, viewport()->width() - m_spacing.padding - trailing);
    if (rowWidth != m_rowWidth) {
        // The row at the top of the view stays there at the new width.
        const TopRow top = topRow();
        const bool wasLaidOut = m_rowWidth > 0;
        m_rowWidth = rowWidth;
        estimateHeights(rowWidth, top.index);
        rebuildTops();
        updateScrollRange();
        if (wasLaidOut)
            setScrollQuietly(scrollKeeping(top));
    }

    // Rows built before are reused for the same item where possible (so focus stays put).
    QHash<QUuid, ItemRow*> spare;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it)
        spare.insert(it.value()->item().id, it.value());
    m_active.clear();

    int first = 0;
    int last = -1;
    if (m_count > 0) {
        // The rows in view are built and measured in one walk down from the row at the top
        // of the view, which keeps its place on screen while the rows take their real
        // heights; a row is measured once. One row beyond each edge is built as well, so
        // that Tab can reach the next row off screen.
        const int count = int(m_count);
        const int viewHeight = viewport()->height();
        int scroll = verticalScrollBar()->value();
        const int anchor = indexAt(scroll);
        const int anchorTop = rowTop(anchor) - scroll;
        bool changed = false;
        int topRow = anchor; // the row at the top edge once measured
        int top = anchorTop; // in the view
        for (last = anchor; last < count; ++last) {
            changed = measure(last, spare) || changed;
            if (top > viewHeight || last == count - 1)
                break;
            top += slotHeight(last);
            if (top <= 0) // a row that turned out shorter left the view
                topRow = last + 1;
        }
        first = std::max(0, std::min(topRow, last) - 1);
        changed = measure(first, spare) || changed;
        if (changed) {
            rebuildTops();
            updateScrollRange();
        }
        const int kept = rowTop(anchor) - anchorTop;
        scroll = std::clamp(kept, 0, verticalScrollBar()->maximum());
        if (scroll < kept) {
            // The rows turned out shorter than counted and the list ends in view: the end
            // stays at the bottom of the view, and the rows that come down into view from
            // above are built and measured in turn, up to one beyond the top edge.
            int below = rowTop(first + 1) - scroll; // the top of the row after `first`
            while (first > 0 && below > 0) {
                below -= slotHeight(first);
                --first;
                measure(first, spare);
            }
            rebuildTops();
            updateScrollRange();
            scroll = verticalScrollBar()->maximum();
        }
        setScrollQuietly(scroll);
        for (int i = first; i <= last; ++i) {
            ItemRow* row = m_active.value(i);
            row->setGeometry(m_spacing.padding, rowTop(i) - scroll, rowWidth, m_heights[i]);
            row->show();
        }
    }
    // Rows outside the range go back to the pool.
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            m_pool << it.value();
            it = m_active.erase(it);
        } else {
            ++it;
        }
    }
    for (ItemRow* row : std::as_const(spare)) {
        row->hide();
        m_pool << row;
    }
    chainFocus();
    viewport()->update();
    m_inLayout = false;
}

void ItemListView::chainFocus() {
    const QList<ItemRow*> rows = builtRows();
    if (rows == m_chained)
        return;
    m_chained = rows;
    QWidget* previous = nullptr;
    for (ItemRow* row : rows) {
        for (QWidget* control : row->focusChain()) {
            if (previous)
                QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

void ItemListView::ensureItemVisible(int index) {
    if (index < 0 || index >= m_count)
        return;
    const int scroll = verticalScrollBar()->value();
    const int viewHeight = viewport()->height();
    const int top = rowTop(index);
    const int bottom = top + m_heights[index];
    if (top - m_spacing.gapBelow < scroll)
        verticalScrollBar()->setValue(top - m_spacing.gapBelow);
    else if (bottom + m_spacing.gapAbove > scroll + viewHeight)
        verticalScrollBar()->setValue(bottom + m_spacing.gapAbove - viewHeight);
}

void ItemListView::focusMoved(QWidget* now) {
    if (m_inLayout || !now || !viewport()->isAncestorOf(now))
        return;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        if (it.value()->isAncestorOf(now)) {
            ensureItemVisible(it.key());
            return;
        }
    }
}

void ItemListView::scrollContentsBy(int, int) {
    relayout();
}

void ItemListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    relayout();
}

bool ItemListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        paintViewport();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ItemListView::paintViewport() {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Ink::page());
    const int scroll = verticalScrollBar()->value();
    const QColor rule = Ink::rule();
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it) {
        const int i = it.key();
        const int y = rowTop(i) + m_heights[i] + m_spacing.gapAbove - scroll;
        painter.fillRect(QRect(m_spacing.padding, y, m_rowWidth, 1), rule);
    }
}

} // namespace kelmo::ui
