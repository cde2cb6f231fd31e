#include "ui/style/DialogLook.h"

#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"
#include "ui/style/Typography.h"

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

void useKind(QMessageBox* box, Kind kind) {
    constexpr int iconPixels = 48;
    const bool warning = kind == Kind::warning;
    box->setIconPixmap(Symbols::icon(warning ? QStringLiteral("exclamationmark.triangle")
                                             : QStringLiteral("questionmark.circle"),
                                     iconPixels, warning ? Ink::orange() : Ink::accent())
                           .pixmap(iconPixels));
    if (auto* main = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        main->setFont(Type::system(14, Type::Weight::semibold));
    if (auto* more = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        more->setFont(Type::system(13));
}

void useReadableWidth(QMessageBox* box) {
    // The box shows each of its texts in a label; the label holding only the icon keeps its size.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            label->setMinimumWidth(readableWidth);
    }
}

} // namespace kelmo::ui::DialogLook
