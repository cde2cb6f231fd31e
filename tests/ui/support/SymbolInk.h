#pragma once

#include <QRect>
#include <QSize>
#include <QString>

namespace kelmo::test {

// Where a symbol drawn at `pixels` in the middle of a transparent `box` leaves ink: the
// bounding rectangle of its clearly covered pixels.
QRect symbolInk(const QString& symbol, int pixels, const QSize& box);

} // namespace kelmo::test
