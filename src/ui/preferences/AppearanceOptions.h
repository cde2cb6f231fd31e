#pragma once

#include <QList>
#include <QString>

namespace kelmo::ui::AppearanceOptions {

struct Option {
    QString title;
    QString value;
};

// "自动" → "auto", "浅色" → "light", "深色" → "dark", in the order the pop-up lists them.
const QList<Option>& all();

// The option that shows for a stored text. Any text other than the three values behaves like
// "auto", so it shows as "自动" (the stored text itself stays until the user chooses).
qsizetype indexOf(const QString& value);

} // namespace kelmo::ui::AppearanceOptions
