#include "model/DayItem.h"

#include <algorithm>

namespace kelmo {

bool isRemindAheadChoice(qint64 days) {
    return std::find(remindAheadChoices.begin(), remindAheadChoices.end(), days) !=
           remindAheadChoices.end();
}

int effectiveRemindAhead(const DayItem& item) {
    if (item.kind == ItemKind::task || !item.remind || !isRemindAheadChoice(item.remindAhead))
        return 0;
    return item.remindAhead;
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace kelmo
