#include "ui/style/ApplicationLook.h"

#include "ui/style/Symbols.h"
#include "ui/style/Typography.h"

#include <QApplication>

namespace kelmo::ui {

void installApplicationLook() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    Type::applyToApplication();
    Symbols::load();
}

} // namespace kelmo::ui
