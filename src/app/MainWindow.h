#pragma once

#include <QMainWindow>

class QAction;

namespace kelmo {

class AppState;
class CalendarFileCommands;
class HolidayFileCommand;

namespace ui {
class ContentView;
}

// The main window: the menu bar with its commands around ContentView. Closing it destroys it,
// and with it the content and the two hooks that refresh the state (day change, activation).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppState& state, QWidget* parent = nullptr);

    ui::ContentView* content() const { return m_content; }
    QAction* newTaskAction() const { return m_newTask; }
    QAction* settingsAction() const { return m_settings; }
    QAction* quitAction() const { return m_quit; }
    QAction* closeAction() const { return m_close; }
    QAction* searchAction() const { return m_search; }
    QAction* todayAction() const { return m_today; }
    QAction* newBirthdayAction() const { return m_newBirthday; }
    QAction* newAnniversaryAction() const { return m_newAnniversary; }
    QAction* importAction() const { return m_import; }
    QAction* exportAction() const { return m_export; }
    CalendarFileCommands* calendarFiles() const { return m_calendarFiles; }
    HolidayFileCommand* holidayFiles() const { return m_holidayFiles; }
    QAction* importHolidaysAction() const { return m_importHolidays; }

    // The content's size when the window first opens, and its least size.
    static QSize defaultContentSize() { return {1160, 800}; }
    static QSize minimumContentSize() { return {960, 680}; }

    // Sizes the window for its default content size and centres it on its screen.
    void placeForFirstShow();

Q_SIGNALS:
    void settingsRequested();
    void quitRequested();
    // The user closed the window (the window manager's close); not sent when it is deleted.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void syncActions();

    AppState& m_state;
    ui::ContentView* m_content = nullptr;
    QAction* m_newTask = nullptr;
    QAction* m_settings = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_close = nullptr;
    QAction* m_search = nullptr;
    QAction* m_today = nullptr;
    QAction* m_newBirthday = nullptr;
    QAction* m_newAnniversary = nullptr;
    QAction* m_import = nullptr;
    QAction* m_export = nullptr;
    CalendarFileCommands* m_calendarFiles = nullptr;
    HolidayFileCommand* m_holidayFiles = nullptr;
    QAction* m_importHolidays = nullptr;
};

} // namespace kelmo
