#include "state/AppState.h"
#include "state/ItemOrder.h"
#include "state/ItemSearch.h"
#include "state/Occurrence.h"

#include <algorithm>
#include <vector>

namespace kelmo {

namespace {
// The month grid offers years 1 to 9999 only: a month outside them has no first day that the
// calendar can form, and the grid could never leave it again.
bool isNavigable(const QDate& date) {
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}
} // namespace

void AppState::moveMonth(int months) {
    const Calendar cal = calendar();
    const std::optional<QDateTime> start = m_month.date(cal);
    if (!start)
        return;
    const QDate target = cal.dateOf(*start).addMonths(months);
    if (!isNavigable(target))
        return;
    const qint64 length = target.daysInMonth() > 0 ? target.daysInMonth() : 28;
    setMonth(Day(target.year(), target.month(), 1));
    setSelectedDay(Day(target.year(), target.month(), std::min(m_selectedDay.day, length)));
}

void AppState::today() {
    const Day day = currentDay();
    setSelectedDay(day);
    setMonth(Day(day.year, day.month, 1));
    setSection(AppSection::calendar);
}

void AppState::refreshDay() {
    announce();
    scheduleNotifications();
    // Another day (or zone) orders the lists anew.
    const Calendar cal = calendar();
    if (m_preparedDay != Day::fromInstant(now(), cal) || m_preparedCalendar != cal)
        prepareOrders();
}

QList<DayItem> AppState::sorted(QList<DayItem> items) const {
    return ItemOrder::byImportanceAndNextOccurrence(std::move(items), currentDay(), calendar());
}

bool AppState::occurs(const DayItem& item, const Day& day) const {
    return occursOn(item, day, calendar());
}

std::vector<qsizetype> AppState::visiblePositions() const {
    const ItemSearch search(m_query);
    const Calendar cal = calendar();
    const Day today = Day::fromInstant(now(), cal);
    const QList<DayItem>& all = items();
    if (m_section != AppSection::calendar)
        return m_sectionOrders.positions(all, m_documentRevision, m_itemChanges, m_section, search,
                                         today, cal);

    std::vector<qsizetype> passed;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const DayItem& item = all.at(i);
        // The day test is the cheaper one: most items are left out before their texts are
        // searched.
        if (occursOn(item, m_selectedDay, cal) && search.matches(item))
            passed.push_back(i);
    }
    return ItemOrder::orderByImportanceAndNextOccurrence(all, std::move(passed), today, cal);
}

QList<DayItem> AppState::visibleItems() const {
    const std::vector<qsizetype> positions = visiblePositions();
    const QList<DayItem>& all = items();
    QList<DayItem> visible;
    visible.reserve(qsizetype(positions.size()));
    // In display order the positions jump about the list; asking a few items ahead for each
    // item and its texts (whose counts the copy raises) spares a wait for memory per item.
    constexpr size_t ahead = 8;
    for (size_t k = 0; k < positions.size(); ++k) {
        if (k + ahead < positions.size())
            prefetch(all.at(positions[k + ahead]));
        visible.append(all.at(positions[k]));
    }
    return visible;
}

} // namespace kelmo
