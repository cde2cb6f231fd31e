#pragma once

#include <QCheckBox>

namespace kelmo::ui {

// An on/off switch with its label on the left. A check box underneath, so it is announced and
// toggled (Space) like one.
class ToggleSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override;

private:
    QRect trackRect() const;
};

} // namespace kelmo::ui
