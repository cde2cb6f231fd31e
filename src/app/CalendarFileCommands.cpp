#include "app/CalendarFileCommands.h"

#include "state/AppState.h"
#include "state/StateMessages.h"
#include "storage/ical/CalendarExport.h"
#include "storage/ical/CalendarFile.h"
#include "storage/ical/CalendarImport.h"
#include "storage/ical/ImportPlan.h"
#include "storage/ical/InterchangeMessages.h"
#include "ui/interchange/ImportPreviewDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelmo {

namespace {

const QString filter = QStringLiteral("日历文件 (*.ics *.ical *.ifb *.icalendar)");

QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

CalendarFileCommands::CalendarFileCommands(AppState& state, QWidget* window)
    : QObject(window), m_state(state), m_window(window) {}

void CalendarFileCommands::exportWithDialog() {
    QString path = QFileDialog::getSaveFileName(
        m_window, QStringLiteral("导出为日历文件"),
        QDir(startFolder()).filePath(QStringLiteral("栖页.ics")), filter);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".ics");
    exportTo(path);
}

void CalendarFileCommands::importWithDialog() {
    const QString path = QFileDialog::getOpenFileName(m_window, QStringLiteral("导入日历文件"),
                                                      startFolder(), filter);
    if (!path.isEmpty())
        previewImport(path);
}

bool CalendarFileCommands::exportTo(const QString& path) {
    const QByteArray bytes = CalendarExport::encode(m_state.items(), m_state.currentDay());
    if (const auto written = CalendarFile::write(path, bytes); !written) {
        m_state.setError(
            StateMessages::withReason(InterchangeMessages::exportFailed(), written.error()));
        return false;
    }
    m_state.notify(InterchangeMessages::exported(m_state.items().size()));
    return true;
}

ui::ImportPreviewDialog* CalendarFileCommands::previewImport(const QString& path) {
    const auto fail = [this](const QString& reason) -> ui::ImportPreviewDialog* {
        m_state.setError(
            StateMessages::withReason(InterchangeMessages::importUnreadable(), reason));
        return nullptr;
    };
    const auto bytes = CalendarFile::read(path);
    if (!bytes)
        return fail(bytes.error());
    auto read =
        CalendarImport::decode(*bytes, m_state.calendar(), timestampFromDateTime(m_state.now()));
    if (!read)
        return fail(read.error());

    delete m_preview;
    m_preview = new ui::ImportPreviewDialog(ImportPlan(m_state.items(), std::move(*read)),
                                            QFileInfo(path).fileName(), m_window->window());
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_preview, &QDialog::accepted, this, [this, dialog = m_preview] {
        if (dialog)
            m_state.addItems(dialog->items());
    });
    m_preview->open();
    return m_preview;
}

} // namespace kelmo
