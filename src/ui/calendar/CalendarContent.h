#pragma once

#include <QWidget>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

// The calendar section: month header and grid, the upcoming-days panel, and the day agenda.
class CalendarContent : public QWidget {
    Q_OBJECT
public:
    explicit CalendarContent(AppState& state, QWidget* parent = nullptr);

private:
    AppState& m_state;
};

} // namespace kelmo::ui
