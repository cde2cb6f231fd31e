#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

// Shows the state's `error` in a window-modal alert over `host`'s window. However the alert is
// dismissed ("知道了", Escape, closing it), `error` becomes absent.
class ErrorAlert : public QObject {
    Q_OBJECT
public:
    ErrorAlert(AppState& state, QWidget* host);
    ~ErrorAlert() override;

    // Presents, updates or withdraws the alert to match `error`. Waits until the host's window
    // is visible, so the alert is never shown as a window of its own.
    void sync();
    QMessageBox* box() const { return m_box; }
    // The window the alert is modal to, when not `host`'s window (e.g. an open sheet).
    void setAnchor(std::function<QWidget*()> anchor) { m_anchor = std::move(anchor); }

private:
    void setMessage(const QString& text);
    void dismissed();

    AppState& m_state;
    QWidget* m_host;
    std::function<QWidget*()> m_anchor;
    QPointer<QMessageBox> m_box;
    QString m_message;
    bool m_withdrawing = false;
};

} // namespace kelmo::ui
