#pragma once

#include <QWidget>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class DayAgenda;
class MonthGrid;
class MonthHeader;
class NextDaysPanel;
class StateObserver;

// The calendar section: month header and grid, the upcoming-days panel, and the day agenda.
class CalendarContent : public QWidget {
    Q_OBJECT
public:
    explicit CalendarContent(AppState& state, QWidget* parent = nullptr);

    MonthHeader* header() const { return m_header; }
    MonthGrid* grid() const { return m_grid; }
    NextDaysPanel* nextDays() const { return m_nextDays; }
    DayAgenda* agenda() const { return m_agenda; }

    // Re-reads the state now (the view also does this by itself after each change).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stateChanged();

    AppState& m_state;
    StateObserver* m_observer;
    MonthHeader* m_header;
    MonthGrid* m_grid;
    NextDaysPanel* m_nextDays;
    DayAgenda* m_agenda;
    bool m_stale = true;
};

} // namespace kelmo::ui
