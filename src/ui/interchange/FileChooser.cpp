#include "ui/interchange/FileChooser.h"

#include "ui/interchange/ChineseFileDialog.h"
#include "ui/interchange/PortalFileChooser.h"

namespace kelmo::ui {

namespace {
QString chooseCalendarFile(QWidget* parent, const FileRequest& request,
                           PortalFileChooser::Mode mode) {
    if (PortalFileChooser::available())
        if (const std::optional<QString> chosen = PortalFileChooser::choose(parent, request, mode))
            return *chosen;
    ChineseFileDialog dialog(parent, request.title, request.folder);
    if (mode == PortalFileChooser::Mode::save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.suggestedName.isEmpty())
            dialog.selectFile(request.suggestedName);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
} // namespace

QString chooseCalendarFileToOpen(QWidget* parent, const FileRequest& request) {
    return chooseCalendarFile(parent, request, PortalFileChooser::Mode::open);
}

QString chooseCalendarFileToSave(QWidget* parent, const FileRequest& request) {
    return chooseCalendarFile(parent, request, PortalFileChooser::Mode::save);
}

} // namespace kelmo::ui
