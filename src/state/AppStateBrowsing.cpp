#include "state/AppState.h"
#include "state/ItemOrder.h"
#include "state/ItemSearch.h"
#include "state/Occurrence.h"

#include <algorithm>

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
}

QList<DayItem> AppState::sorted(QList<DayItem> items) const {
    return ItemOrder::byImportanceAndNextOccurrence(std::move(items), currentDay(), calendar());
}

bool AppState::occurs(const DayItem& item, const Day& day) const {
    return occursOn(item, day, calendar());
}

QList<DayItem> AppState::visibleItems() const {
    const ItemSearch search(m_query);
    const Calendar cal = calendar();

    const auto inSection = [&](const DayItem& item) {
        switch (m_section) {
        case AppSection::calendar:
            return occursOn(item, m_selectedDay, cal);
        case AppSection::tasks:
            return item.kind == ItemKind::task && !item.isCompleted();
        case AppSection::anniversaries:
            return item.kind == ItemKind::birthday || item.kind == ItemKind::anniversary;
        case AppSection::completed:
            return item.kind == ItemKind::task && item.isCompleted();
        }
        return false;
    };

    QList<DayItem> visible;
    for (const DayItem& item : items()) {
        if (search.matches(item) && inSection(item))
            visible.append(item);
    }

    if (m_section == AppSection::completed)
        return ItemOrder::byCompletionLatestFirst(std::move(visible));
    return ItemOrder::byImportanceAndNextOccurrence(std::move(visible),
                                                    Day::fromInstant(now(), cal), cal);
}

} // namespace kelmo
