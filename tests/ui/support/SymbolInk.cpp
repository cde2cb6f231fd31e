/*
 * Draws the symbol in black on a transparent premultiplied image the size of the box, then scans
 * every pixel and grows one rectangle over those whose alpha is above 64.
 */
#include "support/SymbolInk.h"

#include "ui/style/Symbols.h"

#include <QImage>
#include <QPainter>

namespace kelmo::test {

QRect symbolInk(const QString& symbol, int pixels, const QSize& box) {
    QImage image(box, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    ui::Symbols::draw(painter, QRectF(QPointF(0, 0), box), symbol, pixels);
    painter.end();
    // Starts as a null rectangle; if no pixel passes the threshold, a null rectangle is returned.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace kelmo::test
