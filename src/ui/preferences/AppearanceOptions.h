#pragma once

#include "state/AppearanceChoice.h"

#include <QList>
#include <QString>

namespace kelmo::ui::AppearanceOptions {

struct Option {
    QString title;
    AppearanceChoice value;
};

// "自动", "浅色", "深色", in the order the pop-up lists them.
const QList<Option>& all();

// The option that shows for a choice.
qsizetype indexOf(AppearanceChoice value);

} // namespace kelmo::ui::AppearanceOptions
