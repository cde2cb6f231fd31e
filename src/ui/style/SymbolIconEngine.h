#pragma once

#include <QColor>
#include <QIconEngine>
#include <functional>

namespace kelmo::ui {

// An icon that draws a symbol of the icon font in a colour read at paint time, so that it
// follows the light and dark appearance like the painted widgets do.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString symbol, std::function<QColor()> color);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

private:
    QString m_symbol;
    std::function<QColor()> m_color;
};

} // namespace kelmo::ui
