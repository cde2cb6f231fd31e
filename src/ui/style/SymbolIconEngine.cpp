/*
 * Draws a named symbol through `Symbols::draw` and calls its colour function at every paint, so
 * the icon follows the appearance. `pixmap` renders through `paint` at the application's device
 * pixel ratio. `clone` copies the name and the colour function.
 */
#include "ui/style/SymbolIconEngine.h"

#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace kelmo::ui {

SymbolIconEngine::SymbolIconEngine(QString symbol, std::function<QColor()> color)
    : m_symbol(std::move(symbol)), m_color(std::move(color)) {}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    // A disabled icon takes the tertiary ink instead of its own colour; the icon state is not
    // used.
    painter->setPen(mode == QIcon::Disabled ? Ink::tertiary() : m_color());
    // The shorter side sets the symbol's size, so the symbol fits a non-square rectangle.
    Symbols::draw(*painter, rect, m_symbol, std::min(rect.width(), rect.height()));
    painter->restore();
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    // Without an application object the ratio is 1. For example, 16×16 at ratio 2 paints a 32×32
    // buffer that is drawn at 16×16.
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine* SymbolIconEngine::clone() const {
    return new SymbolIconEngine(m_symbol, m_color);
}

} // namespace kelmo::ui
