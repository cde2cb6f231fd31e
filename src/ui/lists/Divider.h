#pragma once

#include <QWidget>

namespace kelmo::ui {

// A one-pixel rule in the rule colour, horizontal or vertical.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kelmo::ui
