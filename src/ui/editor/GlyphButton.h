#pragma once

#include <QAbstractButton>

namespace kelmo::ui {

// A plain, borderless button showing one symbol in the secondary colour. It has no text, so
// give it an accessible name.
class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    GlyphButton(const QString& symbol, int pixels, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    int m_pixels;
};

} // namespace kelmo::ui
