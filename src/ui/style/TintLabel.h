#pragma once

#include <QLabel>
#include <functional>

namespace kelmo::ui {

// A label whose text colour is re-read from its colour function whenever the application
// palette switches, so that it follows light and dark like the custom-painted widgets do.
class TintLabel : public QLabel {
    Q_OBJECT
public:
    explicit TintLabel(std::function<QColor()> color, QWidget* parent = nullptr);

    void setColor(std::function<QColor()> color);
    // Sets the text only when it differs, so an unchanged refresh costs no relayout.
    void setTextIfChanged(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    std::function<QColor()> m_color;
};

} // namespace kelmo::ui
