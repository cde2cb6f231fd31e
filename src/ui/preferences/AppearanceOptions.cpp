#include "ui/preferences/AppearanceOptions.h"

namespace kelmo::ui::AppearanceOptions {

const QList<Option>& all() {
    static const QList<Option> options{
        {QStringLiteral("自动"), QStringLiteral("auto")},
        {QStringLiteral("浅色"), QStringLiteral("light")},
        {QStringLiteral("深色"), QStringLiteral("dark")},
    };
    return options;
}

qsizetype indexOf(const QString& value) {
    for (qsizetype i = 0; i < all().size(); ++i)
        if (all()[i].value == value)
            return i;
    return 0;
}

} // namespace kelmo::ui::AppearanceOptions
