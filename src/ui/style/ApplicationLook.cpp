/*
 * Installs the look shared by every window, in this order: the custom style, the application font,
 * the icon font, the toolkit's texts and the Return-key filter for buttons.
 */
#include "ui/style/ApplicationLook.h"

#include "ui/style/ButtonKeys.h"
#include "ui/style/KelmoStyle.h"
#include "ui/style/Symbols.h"
#include "ui/style/ToolkitTexts.h"
#include "ui/style/Typography.h"

#include <QApplication>

namespace kelmo::ui {

void installApplicationLook() {
    QApplication::setStyle(new KelmoStyle);
    Type::applyToApplication();
    Symbols::load();
    installToolkitTexts();
    ButtonKeys::install();
}

} // namespace kelmo::ui
