/*
 * Declares the preferences widget. Its constructor builds one FormGroup of rows, and each control
 * writes straight to AppState, while refresh() copies the state back into the controls with their
 * signals blocked and fits the view's height to the rows that are shown.
 */
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

class StateObserver;
class FormGroup;
class ToggleSwitch;

// The settings window's content: appearance, notification permission, the 农历 display, the
// data folder.
class PreferencesView : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesView(AppState& state, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void applyColours();
    void openDirectory();

    AppState& m_state;
    QComboBox* m_appearance = nullptr;
    QLabel* m_notificationsOn = nullptr;
    QPushButton* m_enableNotifications = nullptr;
    ToggleSwitch* m_startAtLogin = nullptr;
    ToggleSwitch* m_lunarCalendar = nullptr;
    QComboBox* m_smallNewYear = nullptr;
    ToggleSwitch* m_holidays = nullptr;
    QPushButton* m_openDirectory = nullptr;
    QLabel* m_footer = nullptr;
    FormGroup* m_group = nullptr;
    // The reason shown as the switch's tooltip while notifications are on; while they are off,
    // refresh() shows a different text.
    QString m_startAtLoginWhy;
    // Kept so that refresh() can enable or disable the label together with the switch.
    QLabel* m_startAtLoginLabel = nullptr;
    // Calls refresh() whenever the state changes.
    StateObserver* m_observer = nullptr;
};

} // namespace kelmo::ui
