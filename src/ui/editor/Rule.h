#pragma once

#include <QWidget>

namespace kelmo::ui {

// A one-pixel horizontal divider in the rule colour.
class Rule : public QWidget {
    Q_OBJECT
public:
    explicit Rule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kelmo::ui
