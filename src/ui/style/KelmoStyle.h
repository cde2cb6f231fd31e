#pragma once

#include <QProxyStyle>

namespace kelmo::ui {

// Fusion, so light and dark look the same on every desktop, with the few standard icons the
// windows show (the menu bar's overflow, the calendar's arrows) drawn from the icon font. Fusion's
// own ones are image files, and reading the first of them makes the toolkit load every image format
// plugin while the first window is still being built.
class KelmoStyle : public QProxyStyle {
    Q_OBJECT
public:
    KelmoStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};

} // namespace kelmo::ui
