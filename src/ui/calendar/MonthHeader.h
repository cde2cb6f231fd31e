#pragma once

#include <QWidget>

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class InkLabel;
class PlainButton;

// The month title ("2025年 3月") with the buttons to the previous month, today and the next
// month.
class MonthHeader : public QWidget {
    Q_OBJECT
public:
    explicit MonthHeader(AppState& state, QWidget* parent = nullptr);

    void refresh();

    InkLabel* title() const { return m_title; }
    PlainButton* previousButton() const { return m_previous; }
    PlainButton* todayButton() const { return m_today; }
    PlainButton* nextButton() const { return m_next; }

private:
    AppState& m_state;
    InkLabel* m_title;
    PlainButton* m_previous;
    PlainButton* m_today;
    PlainButton* m_next;
};

} // namespace kelmo::ui
