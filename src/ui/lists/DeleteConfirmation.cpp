#include "ui/lists/DeleteConfirmation.h"

#include "ui/style/DialogLook.h"
#include "ui/style/DisplayText.h"
#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

#include <QMessageBox>
#include <QPushButton>

namespace kelmo::ui {

QString deleteQuestion(const QString& title) {
    return QStringLiteral("删除“") + title + QStringLiteral("”？");
}

QMessageBox* confirmDeletion(QWidget* anchor, const QString& title, std::function<void()> onDelete,
                             std::function<void()> onClose) {
    // The question belongs to the window, not to the row: a list may recycle the row while the
    // question is open, and the item to delete is the one asked about.
    auto* box = new QMessageBox(anchor->window());
    box->setObjectName(QStringLiteral("delete-confirmation"));
    box->setWindowModality(Qt::WindowModal);
    DialogLook::useDialogFrame(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QString question = deleteQuestion(DisplayText::line(title));
    // A short title: the message box grows to fit its title, and a long item title would
    // widen it past the screen instead of letting the question wrap.
    box->setWindowTitle(QStringLiteral("删除记录"));
    box->setText(question);
    box->setInformativeText(QStringLiteral("此操作会移除这条记录。"));
    box->setTextFormat(Qt::PlainText);
    DialogLook::useReadableWidth(box);
    DialogLook::useKind(box, DialogLook::Kind::question);
    QPushButton* remove = box->addButton(QStringLiteral("删除"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    QPalette palette = remove->palette();
    palette.setColor(QPalette::ButtonText, Ink::red());
    remove->setPalette(palette);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box, [box, remove, onDelete, onClose] {
        const bool confirmed = box->clickedButton() == remove;
        if (onClose)
            onClose();
        if (confirmed && onDelete)
            onDelete();
    });
    box->open();
    return box;
}

} // namespace kelmo::ui
