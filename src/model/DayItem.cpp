#include "model/DayItem.h"

namespace kelmo {

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace kelmo
