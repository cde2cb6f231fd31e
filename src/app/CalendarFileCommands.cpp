/*
 * Drives calendar-file export and import from the window. File dialogs pick a path and AppState
 * does the work. An import's parsed plan arrives by callback and opens a preview dialog, and
 * accepting that dialog stores its items.
 */
#include "app/CalendarFileCommands.h"

#include "state/AppState.h"
#include "state/WhileAlive.h"
#include "storage/ical/ImportPlan.h"
#include "ui/interchange/FileChooser.h"
#include "ui/interchange/ImportPreviewDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelmo {

namespace {

// Dialogs open in the documents folder when it exists, otherwise in the home folder.
QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

CalendarFileCommands::CalendarFileCommands(AppState& state, QWidget* window)
    : QObject(window), m_state(state), m_window(window) {}

void CalendarFileCommands::exportWithDialog() {
    QString path = ui::chooseFileToSave(
        m_window, {QStringLiteral("导出为日历文件"), startFolder(), QStringLiteral("栖页.ics")});
    if (path.isEmpty())
        return;
    // Only a name with no suffix at all gets ".ics"; a name with some other suffix is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ics");
    exportTo(path);
}

void CalendarFileCommands::importWithDialog() {
    const QString path =
        ui::chooseFileToOpen(m_window, {QStringLiteral("导入日历文件"), startFolder(), {}});
    if (!path.isEmpty())
        previewImport(path);
}

bool CalendarFileCommands::exportTo(const QString& path) {
    return m_state.exportCalendarFile(path);
}

bool CalendarFileCommands::previewImport(const QString& path) {
    return m_state.readCalendarFile(
        path, whileAlive(this, [this, fileName = QFileInfo(path).fileName()](ImportPlan plan) {
            openPreview(std::move(plan), fileName);
        }));
}

void CalendarFileCommands::openPreview(ImportPlan plan, const QString& fileName) {
    // Only one preview exists at a time: an earlier one still open is deleted first. Once a closed
    // dialog has deleted itself, the QPointer is null and this delete does nothing.
    delete m_preview;
    m_preview = new ui::ImportPreviewDialog(std::move(plan), fileName, m_window->window());
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda keeps its own guarded pointer to this dialog, and the check skips storing if the
    // dialog is already gone when accepted arrives.
    connect(m_preview, &QDialog::accepted, this, [this, dialog = m_preview] {
        if (dialog)
            m_state.addItems(dialog->items());
    });
    m_preview->open();
}

} // namespace kelmo
