#include "ui/style/DialogLook.h"

#include <QLabel>
#include <QMessageBox>

namespace kelmo::ui::DialogLook {

void useDialogFrame(QWidget* dialog) {
    // Without the customize hint the window manager decorates a dialog as it likes, usually
    // with every button. The kind of window (a message box over a window is a sheet) stays.
    const Qt::WindowFlags kind = dialog->windowFlags() & Qt::WindowType_Mask;
    dialog->setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
}

void useReadableWidth(QMessageBox* box) {
    // The box shows each of its texts in a label; the label holding only the icon keeps its size.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            label->setMinimumWidth(readableWidth);
    }
}

} // namespace kelmo::ui::DialogLook
