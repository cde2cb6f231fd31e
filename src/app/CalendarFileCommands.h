#pragma once

#include "ui/interchange/ImportPreviewDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kelmo {

class AppState;

// The file menu's calendar-file commands: export every item to an .ics file, and import one
// after a preview. Failures go to the state's `error`, successes to its feedback.
class CalendarFileCommands : public QObject {
    Q_OBJECT
public:
    CalendarFileCommands(AppState& state, QWidget* window);

    // Ask for a file, then do the work below.
    void exportWithDialog();
    void importWithDialog();

    bool exportTo(const QString& path);
    // Reads and parses the file, then opens the preview window-modally; its "导入" stores the
    // items. Nothing opens when the file cannot be read; the reason goes to `error`.
    ui::ImportPreviewDialog* previewImport(const QString& path);
    ui::ImportPreviewDialog* preview() const { return m_preview; }

private:
    AppState& m_state;
    QWidget* m_window;
    QPointer<ui::ImportPreviewDialog> m_preview;
};

} // namespace kelmo
