#include "ui/main/ContentView.h"

#include "state/AppState.h"
#include "ui/StateObserver.h"
#include "ui/calendar/CalendarContent.h"
#include "ui/lists/ListContent.h"
#include "ui/main/EditorSheet.h"
#include "ui/main/ErrorAlert.h"
#include "ui/main/FeedbackToast.h"
#include "ui/main/Sidebar.h"
#include "ui/main/TopBar.h"
#include "ui/style/Ink.h"
#include "ui/style/RuleLine.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kelmo::ui {

ContentView::ContentView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_sidebar = new Sidebar(state);
    connect(m_sidebar, &Sidebar::settingsRequested, this, &ContentView::settingsRequested);
    root->addWidget(m_sidebar);
    root->addWidget(new RuleLine(Qt::Vertical));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = new TopBar(state);
    column->addWidget(m_topBar);
    column->addWidget(new RuleLine(Qt::Horizontal, 34));
    m_stack = new QStackedWidget;
    m_calendar = new CalendarContent(state);
    m_stack->addWidget(m_calendar);
    column->addWidget(m_stack, 1);
    root->addLayout(column, 1);

    m_toast = new FeedbackToast(this);
    m_alert = new ErrorAlert(state, this);
    m_sheet = new EditorSheet(state, this);
    m_alert->setAnchor([this]() -> QWidget* { return m_sheet->dialog(); });

    m_observer = new StateObserver(
        state, [this] { refresh(); }, this);
    refresh();
}

ContentView::~ContentView() = default;

void ContentView::setReduceMotion(bool reduce) {
    m_toast->setReduceMotion(reduce);
}

void ContentView::refreshNow() {
    m_observer->flush();
    refresh();
}

void ContentView::refresh() {
    m_sidebar->refresh();
    m_topBar->refresh();
    if (m_state.section() == AppSection::calendar) {
        m_stack->setCurrentWidget(m_calendar);
    } else {
        // Start-up shows the calendar, so the list section is only built once it is asked for.
        if (!m_list) {
            m_list = new ListContent(m_state);
            m_stack->addWidget(m_list);
        }
        m_stack->setCurrentWidget(m_list);
    }
    m_toast->setMessage(m_state.feedback());
    // The sheet first, so that a failure reported while it is open shows over it.
    m_sheet->sync();
    m_alert->sync();
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The alert and the sheet wait for a visible window to attach to; present them once the
    // window is on screen.
    QTimer::singleShot(0, this, [this] {
        m_sheet->sync();
        m_alert->sync();
    });
}

void ContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Ink::page());
}

} // namespace kelmo::ui
