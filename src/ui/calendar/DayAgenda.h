#pragma once

#include "model/Calendar.h"
#include "model/Day.h"
#include "model/holidays/HolidayArrangement.h"
#include "model/lunar/LunarTexts.h"
#include "state/AppSection.h"
#include "ui/ShownInputs.h"

#include <QString>
#include <QWidget>

class QStackedLayout;

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class EmptyState;
class InkLabel;
class ItemListView;

// The right column of the calendar: the selected day as a heading, its weekday, with the
// display of the 农历 the day's lunar date, and the day's items as compact rows, or an empty
// state that offers to add one.
class DayAgenda : public QWidget {
    Q_OBJECT
public:
    explicit DayAgenda(AppState& state, QWidget* parent = nullptr);

    void refresh();

    InkLabel* heading() const { return m_heading; }
    InkLabel* weekdayLine() const { return m_weekday; }
    // "农历冬月初九", hidden while the 农历 is not shown.
    InkLabel* lunarLine() const { return m_lunar; }
    InkLabel* holidayLine() const { return m_holiday; }
    ItemListView* list() const { return m_list; }
    // None until a day first has nothing.
    EmptyState* emptyState() const { return m_empty; }
    bool showsEmptyState() const;

private:
    void buildEmptyPage();

    AppState& m_state;
    InkLabel* m_heading;
    InkLabel* m_weekday;
    QWidget* m_lunarRow;
    InkLabel* m_lunar;
    QWidget* m_holidayRow;
    InkLabel* m_holiday;
    QStackedLayout* m_stack;
    ItemListView* m_list;
    QWidget* m_body;
    QWidget* m_emptyPage = nullptr;
    EmptyState* m_empty = nullptr;
    Day m_shownDay;
    // section, query, selected day, 农历 shown, document revision, today, calendar
    ShownInputs<AppSection, QString, Day, bool, LunarTexts::SmallNewYear, std::optional<HolidayDay>,
                quint64, Day, Calendar, bool>
        m_shown;
};

} // namespace kelmo::ui
