/*
 * Holds the fixed, ordered list of appearance options and maps a choice back to its position in
 * that list.
 */
#include "ui/preferences/AppearanceOptions.h"

namespace kelmo::ui::AppearanceOptions {

const QList<Option>& all() {
    static const QList<Option> options{
        {QStringLiteral("自动"), AppearanceChoice::followDesktop},
        {QStringLiteral("浅色"), AppearanceChoice::light},
        {QStringLiteral("深色"), AppearanceChoice::dark},
    };
    return options;
}

qsizetype indexOf(AppearanceChoice value) {
    for (qsizetype i = 0; i < all().size(); ++i)
        if (all()[i].value == value)
            return i;
    // A choice that is not in the list shows as the first option.
    return 0;
}

} // namespace kelmo::ui::AppearanceOptions
