#include "ui/calendar/CalendarContent.h"

#include "state/AppState.h"
#include "ui/StateObserver.h"
#include "ui/calendar/DayAgenda.h"
#include "ui/calendar/MonthGrid.h"
#include "ui/calendar/MonthHeader.h"
#include "ui/calendar/NextDaysPanel.h"
#include "ui/style/Ink.h"
#include "ui/style/RuleLine.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
constexpr int columnPadding = 30;
constexpr int columnSpacing = 24;
} // namespace

CalendarContent::CalendarContent(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The keyboard goes to the controls inside, which the area scrolls into view; the area
    // itself would be a Tab stop that shows nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAccessibleName(QStringLiteral("月历"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(columnPadding, columnPadding, columnPadding, columnPadding);
    columnLayout->setSpacing(columnSpacing);
    m_header = new MonthHeader(state, column);
    columnLayout->addWidget(m_header);
    m_grid = new MonthGrid(state, column);
    columnLayout->addWidget(m_grid);
    columnLayout->addWidget(new RuleLine(Qt::Horizontal, 0, column));
    m_nextDays = new NextDaysPanel(state, column);
    columnLayout->addWidget(m_nextDays);
    columnLayout->addStretch(1);
    scroll->setWidget(column);
    layout->addWidget(scroll, 1);

    layout->addWidget(new RuleLine(Qt::Vertical, 0, this));
    m_agenda = new DayAgenda(state, this);
    layout->addWidget(m_agenda);

    m_observer = new StateObserver(
        state, [this] { stateChanged(); }, this);
    // Filled before the window first shows, so that the layout settled when it appears already
    // holds the month's days and rows: filled only on show, the cells would come after the
    // first frame and the column would be laid out a second time.
    refresh();
}

void CalendarContent::stateChanged() {
    if (isVisible())
        refresh();
    else
        m_stale = true;
}

void CalendarContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_observer->flush();
    if (m_stale)
        refresh();
}

void CalendarContent::refresh() {
    m_stale = false;
    m_header->refresh();
    m_grid->refresh();
    m_nextDays->refresh();
    // The agenda lists the calendar section's items; in another section there is nothing to
    // read for it (and the view is hidden then).
    if (m_state.section() == AppSection::calendar)
        m_agenda->refresh();
}

void CalendarContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Ink::page());
}

} // namespace kelmo::ui
