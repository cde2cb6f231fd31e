#pragma once

#include "model/DayItem.h"

#include <QList>

namespace kelmo {

// The whole of the user's data, in stored order.
struct DayDocument {
    qint64 schema = 1;
    QList<DayItem> items;

    friend bool operator==(const DayDocument&, const DayDocument&) = default;
};

} // namespace kelmo
