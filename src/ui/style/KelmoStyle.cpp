#include "ui/style/KelmoStyle.h"

#include "ui/style/Ink.h"
#include "ui/style/SlimScrollBar.h"
#include "ui/style/SymbolIconEngine.h"

#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QStyleOptionToolButton>

namespace kelmo::ui {

namespace {
// The month button of the date field's calendar opens its menu on a click like a plain button;
// the menu arrow Fusion draws in its corner would stand between "1996年" and "12月".
bool isCalendarMonthButton(const QWidget* widget) {
    return widget && widget->objectName() == QLatin1String("qt_calendar_monthbutton");
}

QStyleOptionToolButton withoutMenuArrow(const QStyleOption* option) {
    QStyleOptionToolButton plain = *qstyleoption_cast<const QStyleOptionToolButton*>(option);
    plain.features &= ~QStyleOptionToolButton::HasMenu;
    return plain;
}
} // namespace

KelmoStyle::KelmoStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon KelmoStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                               const QWidget* widget) const {
    switch (icon) {
    // The menu bar's button for menus that do not fit.
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(new SymbolIconEngine(QStringLiteral("chevron.right"), &Ink::secondary));
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new SymbolIconEngine(QStringLiteral("ellipsis"), &Ink::secondary));
    // The date field calendar's month arrows (green pictures in Fusion), on the calendar's bar
    // in the accent colour, so drawn in the page's colour like the bar's texts.
    case SP_ArrowLeft:
        return QIcon(new SymbolIconEngine(QStringLiteral("chevron.left"), &Ink::page));
    case SP_ArrowRight:
        return QIcon(new SymbolIconEngine(QStringLiteral("chevron.right"), &Ink::page));
    // The search field's clear button.
    case SP_LineEditClearButton:
        return QIcon(new SymbolIconEngine(QStringLiteral("xmark"), &Ink::secondary));
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

int KelmoStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return SlimScrollBar::extent;
    case PM_ScrollBarSliderMin:
        return SlimScrollBar::minimumThumb;
    case PM_ScrollView_ScrollBarOverlap:
        return SlimScrollBar::overlaysContent(widget) ? SlimScrollBar::extent : 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int KelmoStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    // A thumb without arrows has nothing its menu ("scroll here", "top", …) would add.
    if (hint == SH_ScrollBar_ContextMenu)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect KelmoStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl subControl, const QWidget* widget) const {
    if (control == CC_ScrollBar)
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option))
            return SlimScrollBar::subControlRect(*slider, subControl);
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

void KelmoStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    if (control == CC_ScrollBar)
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            SlimScrollBar::draw(*painter, *slider);
            return;
        }
    if (control == CC_ToolButton && isCalendarMonthButton(widget) &&
        qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
        const QStyleOptionToolButton plain = withoutMenuArrow(option);
        QProxyStyle::drawComplexControl(control, &plain, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QSize KelmoStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
    if (type == CT_ToolButton && isCalendarMonthButton(widget) &&
        qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
        const QStyleOptionToolButton plain = withoutMenuArrow(option);
        return QProxyStyle::sizeFromContents(type, &plain, size, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void KelmoStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The thumb widens under the pointer.
    if (qobject_cast<QScrollBar*>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

} // namespace kelmo::ui
