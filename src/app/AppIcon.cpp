/*
 * Prefers the desktop theme's icon under the application id; otherwise draws the accent sun symbol
 * at six common sizes, so each place can use a sharp pixmap.
 */
#include "app/AppIcon.h"

#include "ui/style/Ink.h"
#include "ui/style/Symbols.h"

namespace kelmo {

QIcon appIcon() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral(KELMO_APP_ID));
    if (!themed.isNull())
        return themed;
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(ui::Symbols::icon(QStringLiteral("sun.max"), size,
                                         ui::Ink::variant(ui::Ink::Role::accent, false))
                           .pixmap(size));
    return icon;
}

} // namespace kelmo
