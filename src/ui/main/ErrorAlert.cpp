#include "ui/main/ErrorAlert.h"

#include "state/AppState.h"
#include "ui/style/DialogLook.h"
#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

#include <QMessageBox>
#include <QPushButton>

namespace kelmo::ui {

ErrorAlert::ErrorAlert(AppState& state, QWidget* host)
    : QObject(host), m_state(state), m_host(host) {}

ErrorAlert::~ErrorAlert() {
    m_withdrawing = true;
    delete m_box;
}

void ErrorAlert::sync() {
    const std::optional<QString>& error = m_state.error();
    if (!error) {
        if (m_box) {
            m_withdrawing = true;
            m_box->done(QMessageBox::Ok);
            m_withdrawing = false;
        }
        return;
    }
    if (m_box) {
        if (m_message != *error)
            setMessage(*error);
        DialogLook::useKind(m_box, DialogLook::Kind::warning);
        return;
    }
    if (!m_host->isVisible())
        return;

    QWidget* anchor = m_anchor ? m_anchor() : nullptr;
    m_box = new QMessageBox(anchor ? anchor : m_host->window());
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->setWindowTitle(QStringLiteral("未能完成操作"));
    // The title doubles as the alert's heading, as the window manager may not show titles of
    // modal dialogs; the error text is the message below it.
    m_box->setText(QStringLiteral("未能完成操作"));
    setMessage(*error);
    DialogLook::useKind(m_box, DialogLook::Kind::warning);
    QPushButton* ok = m_box->addButton(QStringLiteral("知道了"), QMessageBox::AcceptRole);
    m_box->setDefaultButton(ok);
    m_box->setEscapeButton(ok);
    m_box->setWindowModality(Qt::WindowModal);
    DialogLook::useDialogFrame(m_box);
    connect(m_box, &QMessageBox::finished, this, &ErrorAlert::dismissed);
    m_box->open();
}

void ErrorAlert::setMessage(const QString& text) {
    m_message = text;
    // Error texts carry file paths and platform descriptions: never let them be read as markup.
    // The message box guesses the format of its informative text, so the text goes in escaped,
    // keeping its spaces and line breaks and wrapping like plain text.
    m_box->setInformativeText(QStringLiteral("<div style=\"white-space:pre-wrap\">") +
                              text.toHtmlEscaped() + QStringLiteral("</div>"));
    // Long paths and sentences read better on a wider alert than the default.
    DialogLook::useReadableWidth(m_box);
}

void ErrorAlert::dismissed() {
    if (m_withdrawing)
        return;
    m_state.setError(std::nullopt);
}

} // namespace kelmo::ui
