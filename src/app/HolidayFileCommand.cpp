/*
 * Drives a holiday import. It picks a JSON file, reads it with a size cap and parses it as one
 * year's arrangement. It then opens a window-modal preview. Only the preview's acceptance passes
 * the parsed year and the bytes as read to the state. A read or parse failure sets the state's
 * error and opens nothing.
 */
#include "app/HolidayFileCommand.h"

#include "state/AppState.h"
#include "storage/RegularFile.h"
#include "storage/holidays/HolidayFile.h"
#include "ui/interchange/FileChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelmo {

HolidayFileCommand::HolidayFileCommand(AppState& state, QWidget* window)
    : QObject(window), m_state(state), m_window(window) {}

void HolidayFileCommand::importWithDialog() {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The dialog starts in the downloads folder when that is a directory, otherwise in the home
    // folder.
    ui::FileRequest request{QStringLiteral("导入节假日安排"),
                            QFileInfo(downloads).isDir() ? downloads : QDir::homePath(),
                            {}};
    request.filterName = QStringLiteral("节假日安排");
    request.globs = {QStringLiteral("*.json")};
    const QString path = ui::chooseFileToOpen(m_window, request);
    if (!path.isEmpty())
        previewImport(path);
}

bool HolidayFileCommand::previewImport(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    const auto bytes = RegularFile::read(path, HolidayFile::maxBytes);
    // A read that succeeds but yields no content is reported as a missing file. A failed read is
    // reported with its own error text.
    if (!bytes || !*bytes) {
        m_state.setError(QStringLiteral("未能读取“%1”：").arg(fileName) +
                         (bytes ? QStringLiteral("文件不存在。") : bytes.error()));
        return false;
    }
    auto year = HolidayFile::parse(**bytes);
    if (!year) {
        m_state.setError(QStringLiteral("“%1”未导入。").arg(fileName) + year.error());
        return false;
    }
    // Any preview from an earlier file is deleted first. m_preview is a QPointer, so it is already
    // null when that dialog closed and deleted itself.
    delete m_preview;
    m_preview = new ui::HolidayPreviewDialog(std::move(*year), m_state.holidays(), fileName,
                                             m_window->window());
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda keeps its own guarded copy of the dialog and a copy of the raw bytes. If the
    // dialog is gone by the time the signal arrives, nothing is kept.
    connect(m_preview, &QDialog::accepted, this, [this, dialog = m_preview, kept = **bytes] {
        if (dialog)
            m_state.keepHolidayYear(dialog->year(), kept);
    });
    m_preview->open();
    return true;
}

} // namespace kelmo
