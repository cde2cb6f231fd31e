#include "ui/calendar/MonthGrid.h"

#include "model/DayLogic.h"
#include "model/lunar/LunarTexts.h"
#include "state/AppState.h"
#include "state/Occurrence.h"
#include "ui/calendar/DayCell.h"
#include "ui/calendar/DayTexts.h"
#include "ui/calendar/MonthCells.h"
#include "ui/style/Ink.h"
#include "ui/style/Typography.h"

#include <QDate>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelmo::ui {

namespace {
constexpr int columns = 7;
constexpr int columnGap = 4;
constexpr int rowGap = 6;
constexpr int headerGap = 12;
constexpr int maxCells = 37;
const char16_t* const weekdays[columns] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};

QFont headerFont() {
    return Type::system(11);
}
} // namespace

MonthGrid::MonthGrid(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < maxCells; ++i) {
        auto* cell = new DayCell(this);
        cell->hide();
        connect(cell, &QAbstractButton::clicked, this,
                [this, cell] { m_state.setSelectedDay(cell->day()); });
        connect(cell, &DayCell::navigationKeyPressed, this,
                [this, cell](int key) { navigate(cell, key); });
        connect(cell, &DayCell::doubleClicked, this,
                [this, cell] { m_state.newItem(ItemKind::task, cell->day()); });
        m_pool << cell;
    }
}

void MonthGrid::refresh() {
    const Calendar calendar = m_state.calendar();
    const Day today = m_state.currentDay();
    const Day selected = m_state.selectedDay();
    const Day month = m_state.month();
    const bool lunar = m_state.showsLunarCalendar();
    const quint64 revision = m_state.documentRevision();
    const LunarTexts::SmallNewYear smallNewYear = m_state.smallNewYear();
    // No arrangement at all when the marks are turned off.
    static const HolidayArrangement none;
    const HolidayArrangement& holidays = m_state.showsHolidays() ? m_state.holidays() : none;
    if (!m_shown.changed(month, lunar, smallNewYear, holidays, revision, calendar, today, selected))
        return;
    // Another month, or the 农历 lines coming or going, moves and resizes the cells; a click on
    // another day only redraws the two cells concerned.
    const bool newCells = m_cellsFor.changed(month, lunar);
    if (newCells) {
        m_cells = monthCells(month, calendar);
        m_lunar = lunar;
        m_cellHeight = DayCell::heightFor(m_lunar);
    }
    if (m_markedFor.changed(month, revision, calendar))
        markDays(month, calendar);

    DayCell* tabStop = nullptr;
    DayCell* firstDay = nullptr;
    for (int i = 0; i < maxCells; ++i) {
        DayCell* cell = m_pool[i];
        const bool shown = i < m_cells.size() && m_cells[i].has_value();
        if (!shown) {
            if (cell->hasFocus())
                cell->clearFocus();
            cell->hide();
            continue;
        }
        const Day& day = *m_cells[i];
        cell->setDay(day, day == today, day == selected, m_marked.contains(day),
                     m_lunar ? LunarTexts::calendarLine(day, smallNewYear)
                             : LunarTexts::CalendarLine(),
                     holidays.status(day));
        if (!firstDay)
            firstDay = cell;
        if (day == selected)
            tabStop = cell;
        cell->show();
    }
    if (!tabStop)
        tabStop = firstDay;
    for (DayCell* cell : std::as_const(m_pool))
        cell->setFocusPolicy(cell == tabStop ? Qt::TabFocus : Qt::NoFocus);

    if (newCells) {
        setAccessibleName(monthTitle(month));
        placeCells();
        updateGeometry();
        update();
    }
}

void MonthGrid::markDays(const Day& month, const Calendar& calendar) {
    // The days of this month on which something falls, from the whole document: an item falls
    // on at most one day of a month (a task on its day, a yearly day on its occurrence from the
    // first of January, a lunar one on its occurrence from the first of the month, since lunar
    // years are longer than a month), so one look per item suffices, confirmed by the state's
    // own rule.
    m_marked.clear();
    const Day newYear(month.year, 1, 1);
    for (const DayItem& item : m_state.items()) {
        if (item.isCompleted())
            continue;
        const bool lunar = item.calendar == CalendarSystem::chinese;
        const std::optional<Day> candidate =
            item.kind == ItemKind::task
                ? item.day
                : DayLogic::nextOccurrence(item, lunar ? month : newYear, calendar);
        // A lunar item's next occurrence from the first of the month needs no confirming.
        if (candidate && candidate->year == month.year && candidate->month == month.month &&
            !m_marked.contains(*candidate) && (lunar || occursOn(item, *candidate, calendar)))
            m_marked.insert(*candidate);
    }
}

DayCell* MonthGrid::cellFor(const Day& day) const {
    for (qsizetype i = 0; i < m_cells.size() && i < m_pool.size(); ++i) {
        if (m_cells[i] == day)
            return m_pool[i];
    }
    return nullptr;
}

QList<DayCell*> MonthGrid::dayCells() const {
    QList<DayCell*> cells;
    for (qsizetype i = 0; i < m_cells.size() && i < m_pool.size(); ++i) {
        if (m_cells[i])
            cells << m_pool[i];
    }
    return cells;
}

int MonthGrid::rowCount() const {
    return int((m_cells.size() + columns - 1) / columns);
}

int MonthGrid::headerHeight() const {
    return QFontMetrics(headerFont()).height();
}

QSize MonthGrid::sizeHint() const {
    const int rows = rowCount();
    int height = headerHeight();
    if (rows > 0)
        height += headerGap + rows * m_cellHeight + (rows - 1) * rowGap;
    return QSize(columns * 40 + (columns - 1) * columnGap, height);
}

QSize MonthGrid::minimumSizeHint() const {
    return QSize(columns * 10 + (columns - 1) * columnGap, sizeHint().height());
}

void MonthGrid::resizeEvent(QResizeEvent*) {
    placeCells();
}

void MonthGrid::placeCells() {
    const qreal columnWidth = (width() - (columns - 1) * columnGap) / qreal(columns);
    const int top = headerHeight() + headerGap;
    for (qsizetype i = 0; i < m_cells.size() && i < m_pool.size(); ++i) {
        const int column = int(i % columns);
        const int row = int(i / columns);
        const int left = int(std::lround(column * (columnWidth + columnGap)));
        const int right = int(std::lround(column * (columnWidth + columnGap) + columnWidth));
        m_pool[i]->setGeometry(left, top + row * (m_cellHeight + rowGap), right - left,
                               m_cellHeight);
    }
}

void MonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(headerFont());
    painter.setPen(Ink::secondary());
    const qreal columnWidth = (width() - (columns - 1) * columnGap) / qreal(columns);
    for (int column = 0; column < columns; ++column) {
        const QRectF box(column * (columnWidth + columnGap), 0, columnWidth, headerHeight());
        painter.drawText(box, Qt::AlignCenter, QString::fromUtf16(weekdays[column]));
    }
}

void MonthGrid::navigate(DayCell* from, int key) {
    const qsizetype index = m_pool.indexOf(from);
    if (index < 0)
        return;
    const QDate day(int(from->day().year), int(from->day().month), int(from->day().day));
    const int column = int(index % columns);
    QDate target;
    switch (key) {
    case Qt::Key_Left:
        target = day.addDays(-1);
        break;
    case Qt::Key_Right:
        target = day.addDays(1);
        break;
    case Qt::Key_Up:
        target = day.addDays(-columns);
        break;
    case Qt::Key_Down:
        target = day.addDays(columns);
        break;
    case Qt::Key_PageUp:
        target = day.addMonths(-1);
        break;
    case Qt::Key_PageDown:
        target = day.addMonths(1);
        break;
    // The week's first and last days, within the shown month.
    case Qt::Key_Home:
        target = std::max(day.addDays(-column), QDate(day.year(), day.month(), 1));
        break;
    case Qt::Key_End:
        target = std::min(day.addDays(columns - 1 - column),
                          QDate(day.year(), day.month(), day.daysInMonth()));
        break;
    default:
        return;
    }
    if (!target.isValid())
        return;
    const Day wanted(target.year(), target.month(), target.day());
    if (DayCell* cell = cellFor(wanted)) {
        cell->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Another month: show it with the day selected, as if the user had turned the page and
    // clicked the day, and keep the keyboard on it.
    const Day before = m_state.month();
    const int months = (target.year() - day.year()) * 12 + target.month() - day.month();
    m_state.moveMonth(months);
    if (m_state.month() == before)
        return;
    m_state.setSelectedDay(wanted);
    refresh();
    if (DayCell* cell = cellFor(wanted))
        cell->setFocus(Qt::OtherFocusReason);
}

} // namespace kelmo::ui
