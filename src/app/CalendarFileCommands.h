#pragma once

#include "ui/interchange/ImportPreviewDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kelmo {

class AppState;

// The file menu's calendar-file commands: export every item to an .ics file, and import one
// after a preview. The file's work runs away from the window, which stays usable and shows a
// busy cursor meanwhile. Failures go to the state's `error`, successes to its feedback.
class CalendarFileCommands : public QObject {
    Q_OBJECT
public:
    CalendarFileCommands(AppState& state, QWidget* window);

    // Ask for a file, then do the work below.
    void exportWithDialog();
    void importWithDialog();

    // Both start the work and answer whether it started: not while another file is under way.
    bool exportTo(const QString& path);
    // Reads and parses the file, then opens the preview window-modally; its "导入" stores the
    // items. Nothing opens when the file cannot be read; the reason goes to `error`.
    bool previewImport(const QString& path);
    ui::ImportPreviewDialog* preview() const { return m_preview; }

private:
    void openPreview(ImportPlan plan, const QString& fileName);

    AppState& m_state;
    QWidget* m_window;
    QPointer<ui::ImportPreviewDialog> m_preview;
};

} // namespace kelmo
