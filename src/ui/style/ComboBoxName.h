#pragma once

#include <QString>

class QComboBox;

namespace kelmo::ui {

// Gives a pop-up choice a name of its own for assistive technologies, its shown option being
// read as its value. The toolkit otherwise names a pop-up on Linux by its current option, so
// that "外观" is heard as "自动" with nothing to say what it chooses.
void nameComboBox(QComboBox* box, const QString& name);

} // namespace kelmo::ui
