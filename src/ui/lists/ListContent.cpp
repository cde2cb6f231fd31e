#include "ui/lists/ListContent.h"

#include "state/AppState.h"
#include "ui/StateObserver.h"
#include "ui/lists/EmptyState.h"
#include "ui/lists/ItemListView.h"
#include "ui/style/Ink.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
constexpr ItemListView::Spacing listSpacing{34, 15, 15};
constexpr int padding = 34;
constexpr int emptyTop = 70;
} // namespace

ListContent::ListContent(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    m_stack = new QStackedLayout(this);
    m_list = new ItemListView(state, false, listSpacing, this);
    m_stack->addWidget(m_list);

    m_emptyPage = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setContentsMargins(padding, padding + emptyTop, padding, padding);
    emptyLayout->setSpacing(0);
    m_empty = new EmptyState(m_emptyPage);
    emptyLayout->addWidget(m_empty);
    emptyLayout->addStretch(1);
    m_stack->addWidget(m_emptyPage);

    m_observer = new StateObserver(
        state, [this] { stateChanged(); }, this);
}

bool ListContent::showsEmptyState() const {
    return m_stack->currentWidget() == m_emptyPage;
}

void ListContent::stateChanged() {
    // A hidden list (the calendar section is showing) catches up when it is shown again.
    if (isVisible())
        refresh();
    else
        m_stale = true;
}

void ListContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_observer->flush();
    if (m_stale)
        refresh();
}

void ListContent::refresh() {
    m_stale = false;
    const AppSection section = m_state.section();
    if (section == AppSection::calendar)
        return;
    const QString query = m_state.query();
    if (!m_shown.changed(section, query, m_state.documentRevision(), m_state.currentDay(),
                         m_state.calendar(), m_state.isLoading()))
        return;
    const bool newView = section != m_shownSection || query != m_shownQuery;
    m_shownSection = section;
    m_shownQuery = query;

    // A long list is shown from the state's own items, which the view reads in place.
    std::vector<qsizetype> positions = m_state.visiblePositions();
    if (positions.empty()) {
        m_list->setItems({}, true);
        const ItemKind kind =
            section == AppSection::anniversaries ? ItemKind::anniversary : ItemKind::task;
        AppState* state = &m_state;
        m_empty->setContent(listEmptyState(section, query),
                            [state, kind] { state->newItem(kind, std::nullopt); });
        // Until the file is in, the list is blank rather than said to be empty.
        m_empty->setVisible(!m_state.isLoading());
        m_stack->setCurrentWidget(m_emptyPage);
    } else {
        m_list->showDocumentItems(std::move(positions), newView);
        m_stack->setCurrentWidget(m_list);
    }
}

void ListContent::paintEvent(QPaintEvent*) {
    // The list paints its own background; only the empty state needs the page here.
    if (!showsEmptyState())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Ink::page());
}

} // namespace kelmo::ui
