#include "ui/style/KelmoStyle.h"

#include "ui/style/Ink.h"
#include "ui/style/SymbolIconEngine.h"

#include <QStyleFactory>

namespace kelmo::ui {

KelmoStyle::KelmoStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon KelmoStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                               const QWidget* widget) const {
    switch (icon) {
    // The menu bar's button for menus that do not fit.
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(new SymbolIconEngine(QStringLiteral("chevron.right"), &Ink::secondary));
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new SymbolIconEngine(QStringLiteral("ellipsis"), &Ink::secondary));
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

} // namespace kelmo::ui
