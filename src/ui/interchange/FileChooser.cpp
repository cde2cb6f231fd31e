/*
 * Both entry points go through chooseFile. It asks the portal first and falls back to
 * ChineseFileDialog when the portal is unavailable or yields no value. The fallback builds its
 * filter from the request and switches between save and open modes.
 */
#include "ui/interchange/FileChooser.h"

#include "ui/interchange/ChineseFileDialog.h"
#include "ui/interchange/PortalFileChooser.h"

namespace kelmo::ui {

namespace {
QString chooseFile(QWidget* parent, const FileRequest& request, PortalFileChooser::Mode mode) {
    // An available portal that yields no value does not end the choice; the toolkit dialog opens
    // next.
    if (PortalFileChooser::available())
        if (const std::optional<QString> chosen = PortalFileChooser::choose(parent, request, mode))
            return *chosen;
    // With the request's default values the filter reads "日历文件 (*.ics *.ical *.ifb *.icalendar)".
    ChineseFileDialog dialog(parent, request.title, request.folder,
                             request.filterName + QStringLiteral(" (") +
                                 request.globs.join(QLatin1Char(' ')) + QLatin1Char(')'));
    if (mode == PortalFileChooser::Mode::save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.suggestedName.isEmpty())
            dialog.selectFile(request.suggestedName);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A cancelled dialog gives empty text. An accepted one with no selection also gives empty text
    // through value(0).
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
} // namespace

QString chooseFileToOpen(QWidget* parent, const FileRequest& request) {
    return chooseFile(parent, request, PortalFileChooser::Mode::open);
}

QString chooseFileToSave(QWidget* parent, const FileRequest& request) {
    return chooseFile(parent, request, PortalFileChooser::Mode::save);
}

} // namespace kelmo::ui
