#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <functional>

namespace kelmo::ui {

// A borderless button that draws only its label (a text or a symbol) in one colour read at
// paint time, dims while pressed, reacts to clicks on its whole rectangle and shows a focus
// ring when reached by the keyboard. Return and Enter press it like Space.
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainButton(QWidget* parent = nullptr);

    void setColor(std::function<QColor()> color);
    QColor color() const;
    // Shows the named symbol at `pixels` instead of the text.
    void setSymbol(const QString& name, int pixels);
    QString symbolName() const { return m_symbol; }
    void setPadding(const QMargins& padding);
    // A fixed box for the label, such as 28 by 28 for a symbol.
    void setBox(const QSize& box);
    void setFocusRadius(qreal radius) { m_focusRadius = radius; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Draws the label into `area` with `color` (already dimmed when pressed).
    virtual void paintLabel(QPainter& painter, const QRect& area, const QColor& color);
    void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) const;
    bool showsFocusRing() const;

private:
    std::function<QColor()> m_color;
    QString m_symbol;
    int m_symbolPixels = 0;
    QMargins m_padding;
    QSize m_box;
    qreal m_focusRadius = 6;
};

// Whether `widget` has the focus and the keyboard brought it there.
bool keyboardFocusShown(const QWidget* widget);

} // namespace kelmo::ui
