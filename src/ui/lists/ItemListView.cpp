#include "ui/lists/ItemListView.h"

#include "state/AppState.h"
#include "ui/lists/ItemRow.h"
#include "ui/style/Ink.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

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
}

void ItemListView::setItems(const QList<DayItem>& items, bool scrollToTop) {
    // Remember which item sits at the top of the view and where, to keep it there.
    std::optional<QUuid> anchorId;
    int anchorOffset = 0;
    const int scroll = verticalScrollBar()->value();
    if (!scrollToTop && !m_items.isEmpty()) {
        const int anchor = indexAt(scroll);
        anchorId = m_items.at(anchor).id;
        anchorOffset = m_spacing.padding + m_tops[anchor] - scroll;
    }

    m_items = items;
    const Day today = m_state.currentDay();
    m_heights.resize(m_items.size());
    m_measured.assign(m_items.size(), 0);
    const int width = std::max(1, m_rowWidth);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_heights[i] = m_estimate(m_items.at(i), width, today);
    rebuildTops();
    m_forceUpdate = true;
    updateScrollRange();

    int target = 0;
    if (anchorId) {
        target = scroll;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i).id == *anchorId) {
                target = m_spacing.padding + m_tops[i] - anchorOffset;
                break;
            }
        }
    }
    setScrollQuietly(target);
    relayout();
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
    m_tops.resize(m_items.size() + 1);
    m_tops[0] = 0;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_tops[i + 1] = m_tops[i] + slotHeight(int(i));
}

int ItemListView::contentHeight() const {
    return 2 * m_spacing.padding + m_tops.back();
}

int ItemListView::rowTop(int index) const {
    return m_spacing.padding + m_tops[index];
}

int ItemListView::indexAt(int contentY) const {
    if (m_items.isEmpty())
        return 0;
    const int y = contentY - m_spacing.padding;
    // The last slot whose top is at or above y.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    const int index = int(it - m_tops.begin()) - 1;
    return std::clamp(index, 0, int(m_items.size()) - 1);
}

void ItemListView::updateScrollRange() {
    const int viewHeight = viewport()->height();
    verticalScrollBar()->setPageStep(viewHeight);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewHeight));
}

void ItemListView::setScrollQuietly(int value) {
    const bool wasInLayout = m_inLayout;
    m_inLayout = true;
    verticalScrollBar()->setValue(value);
    m_inLayout = wasInLayout;
}

ItemRow* ItemListView::takeRow(int index, QHash<QUuid, ItemRow*>& spare) {
    if (ItemRow* row = m_active.value(index, nullptr))
        return row;
    const DayItem& item = m_items.at(index);
    ItemRow* row = spare.take(item.id);
    const bool sameItem = row != nullptr;
    if (!row && !m_pool.isEmpty())
        row = m_pool.takeLast();
    if (!row)
        row = new ItemRow(m_state, m_compact, viewport());
    if (!sameItem || m_forceUpdate || !(row->item() == item))
        row->setItem(item);
    m_active.insert(index, row);
    return row;
}

void ItemListView::relayout() {
    if (m_inLayout)
        return;
    m_inLayout = true;

    const int trailing = m_spacing.trailing < 0 ? m_spacing.padding : m_spacing.trailing;
    const int rowWidth = std::max(1, viewport()->width() - m_spacing.padding - trailing);
    if (rowWidth != m_rowWidth) {
        m_rowWidth = rowWidth;
        const Day today = m_state.currentDay();
        m_measured.assign(m_items.size(), 0);
        for (qsizetype i = 0; i < m_items.size(); ++i)
            m_heights[i] = m_estimate(m_items.at(i), rowWidth, today);
        rebuildTops();
        updateScrollRange();
    }

    // Rows built before are reused for the same item where possible (so focus stays put).
    QHash<QUuid, ItemRow*> spare;
    for (auto it = m_active.cbegin(); it != m_active.cend(); ++it)
        spare.insert(it.value()->item().id, it.value());
    m_active.clear();

    int first = 0;
    int last = -1;
    if (!m_items.isEmpty()) {
        int scroll = verticalScrollBar()->value();
        const int viewHeight = viewport()->height();
        const int anchor = indexAt(scroll);
        const int anchorOffset = rowTop(anchor) - scroll;
        for (int pass = 0; pass < 4; ++pass) {
            // One row beyond each edge, so that Tab can reach the next row off screen.
            first = std::max(0, indexAt(scroll) - 1);
            last = std::min(int(m_items.size()) - 1, indexAt(scroll + viewHeight) + 1);
            bool changed = false;
            for (int i = first; i <= last; ++i) {
                ItemRow* row = takeRow(i, spare);
                if (m_measured[i])
                    continue;
                m_measured[i] = 1;
                const int height = row->heightForWidth(rowWidth);
                if (height != m_heights[i]) {
                    m_heights[i] = height;
                    changed = true;
                }
            }
            if (!changed)
                break;
            rebuildTops();
            updateScrollRange();
            scroll = std::clamp(rowTop(anchor) - anchorOffset, 0, verticalScrollBar()->maximum());
            verticalScrollBar()->setValue(scroll);
        }
        const int scrollNow = verticalScrollBar()->value();
        first = std::max(0, indexAt(scrollNow) - 1);
        last = std::min(int(m_items.size()) - 1, indexAt(scrollNow + viewHeight) + 1);
        bool remeasured = false;
        for (int i = first; i <= last; ++i) {
            ItemRow* row = takeRow(i, spare);
            if (!m_measured[i]) {
                m_measured[i] = 1;
                m_heights[i] = row->heightForWidth(rowWidth);
                remeasured = true;
            }
        }
        if (remeasured) {
            rebuildTops();
            updateScrollRange();
        }
        for (int i = first; i <= last; ++i) {
            ItemRow* row = m_active.value(i);
            row->setGeometry(m_spacing.padding, rowTop(i) - scrollNow, rowWidth, m_heights[i]);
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
    m_forceUpdate = false;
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
    if (index < 0 || index >= m_items.size())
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
