#include "ui/calendar/DayAgenda.h"

#include "model/lunar/LunarTexts.h"
#include "state/AppState.h"
#include "ui/calendar/DayTexts.h"
#include "ui/lists/EmptyState.h"
#include "ui/lists/InkLabel.h"
#include "ui/lists/ItemListView.h"
#include "ui/style/Ink.h"
#include "ui/style/RuleLine.h"
#include "ui/style/Typography.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelmo::ui {

namespace {
constexpr int agendaWidth = 292;
constexpr int pagePadding = 26;
constexpr int weekdayGap = 6;
constexpr int lunarGap = 4;
constexpr int dividerGap = 22;
// The list reaches into the right padding, where its scroll bar lies clear of the rows.
constexpr ItemListView::Spacing rowSpacing{0, 10, 10, pagePadding};
} // namespace

DayAgenda::DayAgenda(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setFixedWidth(agendaWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pagePadding, pagePadding, 0, pagePadding);
    column->setSpacing(0);
    // Everything above the list keeps the right padding; the list reaches into it.
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, pagePadding, 0);
    layout->setSpacing(0);
    column->addLayout(layout);

    m_heading = new InkLabel(Type::display(28), &Ink::primary, this);
    m_heading->setSingleLine(true);
    layout->addWidget(m_heading);
    layout->addSpacing(weekdayGap);
    m_weekday = new InkLabel(Type::system(12), &Ink::secondary, this);
    m_weekday->setSingleLine(true);
    layout->addWidget(m_weekday);
    // The gap above the lunar line goes with it, so that the column is as before without it.
    m_lunarRow = new QWidget(this);
    auto* lunarLayout = new QVBoxLayout(m_lunarRow);
    lunarLayout->setContentsMargins(0, lunarGap, 0, 0);
    lunarLayout->setSpacing(0);
    m_lunar = new InkLabel(Type::system(12), &Ink::secondary, m_lunarRow);
    m_lunar->setObjectName(QStringLiteral("agendaLunarLine"));
    m_lunar->setSingleLine(true);
    lunarLayout->addWidget(m_lunar);
    layout->addWidget(m_lunarRow);
    // The holiday line alike, under the lunar line.
    m_holidayRow = new QWidget(this);
    auto* holidayLayout = new QVBoxLayout(m_holidayRow);
    holidayLayout->setContentsMargins(0, lunarGap, 0, 0);
    holidayLayout->setSpacing(0);
    m_holiday = new InkLabel(Type::system(12), &Ink::secondary, m_holidayRow);
    m_holiday->setObjectName(QStringLiteral("agendaHolidayLine"));
    m_holiday->setSingleLine(true);
    holidayLayout->addWidget(m_holiday);
    layout->addWidget(m_holidayRow);
    layout->addSpacing(dividerGap);
    layout->addWidget(new RuleLine(Qt::Horizontal, 0, this));
    layout->addSpacing(dividerGap);

    m_body = new QWidget(this);
    m_stack = new QStackedLayout(m_body);
    m_list = new ItemListView(state, true, rowSpacing, m_body);
    m_stack->addWidget(m_list);
    column->addWidget(m_body, 1);
}

void DayAgenda::buildEmptyPage() {
    // Built when a day first has nothing: a stacked layout measures every page, hidden ones
    // too, and the empty state's fonts would otherwise be loaded for a window that does not
    // show it.
    m_emptyPage = new QWidget(m_body);
    auto* emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->setContentsMargins(0, 0, pagePadding, 0);
    m_empty = new EmptyState(m_emptyPage);
    emptyLayout->addWidget(m_empty);
    emptyLayout->addStretch(1);
    m_stack->addWidget(m_emptyPage);
}

bool DayAgenda::showsEmptyState() const {
    return m_emptyPage && m_stack->currentWidget() == m_emptyPage;
}

void DayAgenda::refresh() {
    const Day selected = m_state.selectedDay();
    const std::optional<HolidayDay> holiday =
        m_state.showsHolidays() ? m_state.holidays().find(selected) : std::nullopt;
    if (!m_shown.changed(m_state.section(), m_state.query(), selected, m_state.showsLunarCalendar(),
                         m_state.smallNewYear(), holiday, m_state.documentRevision(),
                         m_state.currentDay(), m_state.calendar(), m_state.isLoading()))
        return;
    m_heading->setText(monthDayText(selected));
    m_weekday->setText(weekday(selected, m_state.calendar()));
    const QString lunar = m_state.showsLunarCalendar()
                              ? LunarTexts::agendaLine(selected, m_state.smallNewYear())
                              : QString();
    m_lunar->setText(lunar);
    m_lunarRow->setVisible(!lunar.isEmpty());
    const QString holidayText = ui::holidayLine(holiday);
    m_holiday->setText(holidayText);
    m_holidayRow->setVisible(!holidayText.isEmpty());

    const QList<DayItem> items = m_state.visibleItems();
    if (items.isEmpty()) {
        m_list->setItems({}, true);
        if (!m_emptyPage)
            buildEmptyPage();
        AppState* state = &m_state;
        m_empty->setContent(agendaEmptyState(),
                            [state] { state->newItem(ItemKind::task, state->selectedDay()); });
        // Until the file is in, the day is blank rather than said to be free.
        m_empty->setVisible(!m_state.isLoading());
        m_stack->setCurrentWidget(m_emptyPage);
    } else {
        // Another day starts at its first item; the same day keeps its place.
        m_list->setItems(items, selected != m_shownDay);
        m_stack->setCurrentWidget(m_list);
    }
    m_shownDay = selected;
}

} // namespace kelmo::ui
