#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

namespace kelmo::ui {

// A symbol drawn at a fixed size in a colour read at paint time. It has no text of its own, so
// a screen reader ignores it unless it is given an accessible name (such as "重要").
class SymbolMark : public QLabel {
    Q_OBJECT
public:
    SymbolMark(const QString& symbol, int pixels, std::function<QColor()> color,
               QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    void setBox(const QSize& box);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_pixels;
    std::function<QColor()> m_color;
    QSize m_box;
};

} // namespace kelmo::ui
