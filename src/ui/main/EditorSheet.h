#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

class QWidget;

namespace kelmo {
class AppState;
}

namespace kelmo::ui {

// Presents the item editor as a window-modal dialog over `host`'s window while the state's
// `showingEditor` is true. Closing it by any means sets `showingEditor` to false.
class EditorSheet : public QObject {
    Q_OBJECT
public:
    EditorSheet(AppState& state, QWidget* host);
    ~EditorSheet() override;

    void sync();
    QDialog* dialog() const { return m_dialog; }

private:
    void closed();

    AppState& m_state;
    QWidget* m_host;
    QPointer<QDialog> m_dialog;
};

} // namespace kelmo::ui
