/*
 * Builds and opens a three-button question about changes that could not be written, then returns
 * at once without waiting for an answer. The box deletes itself when it closes. Its finished
 * signal looks at which button was clicked and queues the matching callback on the application
 * object. Cancel, Escape, or closing the box by other means runs neither callback.
 */
#include "ui/main/QuitQuestion.h"

#include "state/StateMessages.h"
#include "ui/style/DialogLook.h"
#include "ui/style/DisplayText.h"
#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kelmo::ui {

QMessageBox* askBeforeQuitting(QWidget* anchor, const QString& what, const QString& reason,
                               std::function<void()> retry, std::function<void()> quitAnyway) {
    auto* box = new QMessageBox(anchor ? anchor->window() : nullptr);
    box->setObjectName(QStringLiteral("quit-question"));
    box->setWindowModality(anchor ? Qt::WindowModal : Qt::ApplicationModal);
    DialogLook::useDialogFrame(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIconPixmap(Symbols::icon(QStringLiteral("sun.max"), 48, Ink::accent()).pixmap(48));
    const QString question = StateMessages::unsavedChanges() + DisplayText::line(what);
    // The window title is the same message without its final character.
    box->setWindowTitle(StateMessages::unsavedChanges().chopped(1));
    box->setText(question);
    // The reason names the file and what went wrong; then what each choice does.
    box->setInformativeText(DisplayText::line(reason) +
                            QStringLiteral("\n\n“重试”会再写入一次；“仍然退出”会把这些更改另存为"
                                           "恢复副本，下次打开时告诉你它在哪里。"));
    // Plain text, so whatever `what` and `reason` contain is shown literally and never read as
    // markup.
    box->setTextFormat(Qt::PlainText);
    DialogLook::useReadableWidth(box);
    QPushButton* again = box->addButton(QStringLiteral("重试"), QMessageBox::AcceptRole);
    QPushButton* leave = box->addButton(QStringLiteral("仍然退出"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Only the destructive button gets red text; the other two keep the dialog look's colours.
    QPalette palette = leave->palette();
    palette.setColor(QPalette::ButtonText, Ink::red());
    leave->setPalette(palette);
    // Enter means retry; Escape maps to cancel, which matches neither branch in the finished
    // handler.
    box->setDefaultButton(again);
    box->setEscapeButton(cancel);
    // The box is the context object, so the connection ends with it. The callbacks are captured by
    // value and outlive the caller's copies.
    QObject::connect(box, &QMessageBox::finished, box, [box, again, leave, retry, quitAnyway] {
        // Run once the question is gone: either may ask again.
        if (box->clickedButton() == again && retry)
            QMetaObject::invokeMethod(QCoreApplication::instance(), retry, Qt::QueuedConnection);
        else if (box->clickedButton() == leave && quitAnyway)
            QMetaObject::invokeMethod(QCoreApplication::instance(), quitAnyway,
                                      Qt::QueuedConnection);
    });
    // open() does not block. The returned pointer becomes dangling once the box closes, because of
    // WA_DeleteOnClose.
    box->open();
    return box;
}

} // namespace kelmo::ui
