#include "ui/style/TintLabel.h"

#include <QEvent>

namespace kelmo::ui {

TintLabel::TintLabel(std::function<QColor()> color, QWidget* parent)
    : QLabel(parent), m_color(std::move(color)) {
    applyColor();
}

void TintLabel::setColor(std::function<QColor()> color) {
    m_color = std::move(color);
    applyColor();
}

void TintLabel::setTextIfChanged(const QString& text) {
    if (this->text() != text)
        setText(text);
}

void TintLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A window receives the application's palette switch; a child receives it as a palette
    // change inherited from its parent. Re-applying an equal colour is a no-op, so this does
    // not loop.
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange)
        applyColor();
}

void TintLabel::applyColor() {
    if (!m_color)
        return;
    const QColor color = m_color();
    if (palette().color(QPalette::WindowText) == color)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

} // namespace kelmo::ui
