#pragma once

#include <QProxyStyle>

namespace kelmo::ui {

// Fusion, so light and dark look the same on every desktop, with the few standard icons the
// windows show (the menu bar's overflow, the calendar's arrows) drawn from the icon font, and
// slim scroll bars in the palette's colours. Fusion's own icons are image files, and reading
// the first of them makes the toolkit load every image format plugin while the first window is
// still being built.
class KelmoStyle : public QProxyStyle {
    Q_OBJECT
public:
    KelmoStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
};

} // namespace kelmo::ui
