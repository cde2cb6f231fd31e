#pragma once

#include "ui/style/Ink.h"

#include <QWidget>

namespace kelmo::ui {

// A one-pixel separator in Ink::rule, horizontal or vertical, with optional insets along its
// length. It is painted in the opaque colour the rule shows on its ground: a translucent fill
// makes the raster engine blend every line of a tall rule, and it hands such blends out to a
// pool of threads, which costs more than the line.
class RuleLine : public QWidget {
    Q_OBJECT
public:
    explicit RuleLine(Qt::Orientation orientation, int inset = 0, QWidget* parent = nullptr,
                      Ink::Role ground = Ink::Role::page);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    int m_inset;
    Ink::Role m_ground;
};

} // namespace kelmo::ui
