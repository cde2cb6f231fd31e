#pragma once

#include <QWidget>

namespace kelmo::ui {

// A one-pixel separator drawn in Ink::rule, horizontal or vertical, with optional insets along
// its length.
class RuleLine : public QWidget {
    Q_OBJECT
public:
    explicit RuleLine(Qt::Orientation orientation, int inset = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    int m_inset;
};

} // namespace kelmo::ui
