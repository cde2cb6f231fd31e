#pragma once

#include <QWidget>

class QStackedWidget;

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class CalendarContent;
class EditorSheet;
class ErrorAlert;
class FeedbackToast;
class ListContent;
class Sidebar;
class StateObserver;
class TopBar;

// The main window's root view: sidebar, rule and main column (top bar, rule, section content),
// with the error alert, the feedback toast and the editor sheet over them. It keeps no data of
// its own: each refresh re-reads the state and updates the widgets in place.
class ContentView : public QWidget {
    Q_OBJECT
public:
    explicit ContentView(AppState& state, QWidget* parent = nullptr);
    ~ContentView() override;

    // Chooses the toast's transition: a fade alone instead of a slide with a fade.
    void setReduceMotion(bool reduce);

    // Brings every part up to date with the state now rather than at the next turn.
    void refreshNow();

    Sidebar* sidebar() const { return m_sidebar; }
    TopBar* topBar() const { return m_topBar; }
    FeedbackToast* toast() const { return m_toast; }
    ErrorAlert* alert() const { return m_alert; }
    EditorSheet* sheet() const { return m_sheet; }
    QStackedWidget* sectionContent() const { return m_stack; }
    CalendarContent* calendarContent() const { return m_calendar; }
    // Null until a list section has first been shown.
    ListContent* listContent() const { return m_list; }

Q_SIGNALS:
    void settingsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& m_state;
    StateObserver* m_observer = nullptr;
    Sidebar* m_sidebar = nullptr;
    TopBar* m_topBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    CalendarContent* m_calendar = nullptr;
    ListContent* m_list = nullptr;
    FeedbackToast* m_toast = nullptr;
    ErrorAlert* m_alert = nullptr;
    EditorSheet* m_sheet = nullptr;
};

} // namespace kelmo::ui
