/*
 * Mirrors the state's showingEditor flag with a window-modal dialog. sync builds one when the flag
 * is set and the host is visible, and rejects the open one when the flag is cleared. The dialog
 * deletes itself on close, and m_dialog, a QPointer, then reads null so a later sync can build
 * another. Its finished signal reaches closed, which clears the flag.
 */
#include "ui/main/EditorSheet.h"

#include "state/AppState.h"
#include "ui/editor/ItemEditor.h"
#include "ui/style/DialogLook.h"
#include "ui/style/PopupInTree.h"

#include <QDialog>
#include <QVBoxLayout>

namespace kelmo::ui {

EditorSheet::EditorSheet(AppState& state, QWidget* host)
    : QObject(host), m_state(state), m_host(host) {}

EditorSheet::~EditorSheet() {
    if (m_dialog) {
        // Disconnecting first keeps the dialog's signals from reaching closed while it is being
        // deleted.
        m_dialog->disconnect(this);
        delete m_dialog;
    }
}

void EditorSheet::sync() {
    if (!m_state.showingEditor()) {
        if (m_dialog)
            m_dialog->reject();
        return;
    }
    // An open dialog is kept; with a hidden host, a later sync builds it.
    if (m_dialog || !m_host->isVisible())
        return;

    m_dialog = new QDialog(m_host->window());
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setWindowTitle(QStringLiteral("栖页"));
    m_dialog->setWindowModality(Qt::WindowModal);
    DialogLook::useDialogFrame(m_dialog);
    auto* layout = new QVBoxLayout(m_dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (const std::optional<DayItem>& item = m_state.editing()) {
        auto* editor = new ItemEditor(m_state, *item);
        showPopupInTree(m_dialog, editor->datePopup());
        layout->addWidget(editor);
        // The editor's close request accepts the dialog, ending through finished like any other
        // close.
        connect(editor, &ItemEditor::closeRequested, m_dialog, &QDialog::accept);
        // Named by its heading, for the window manager and for screen readers.
        m_dialog->setWindowTitle(editor->heading());
        editor->setFocus();
    } else {
        // Nothing to edit: an empty sheet that Escape closes.
        auto* empty = new QWidget;
        empty->setMinimumSize(420, 160);
        layout->addWidget(empty);
    }
    connect(m_dialog, &QDialog::finished, this, &EditorSheet::closed);
    // open shows it window-modal and returns at once.
    m_dialog->open();
}

void EditorSheet::closed() {
    // Skipped when sync rejected the dialog, since the flag is already false.
    if (m_state.showingEditor())
        m_state.setShowingEditor(false);
}

} // namespace kelmo::ui
