#pragma once

#include "model/DayItem.h"

#include <QString>
#include <optional>

namespace kelmo::test {

// An item with fixed timestamps, so that tests do not depend on the real clock.
inline DayItem makeItem(ItemKind kind, const QString& title, std::optional<Day> day = std::nullopt,
                        Timestamp createdAt = 700000000.0) {
    DayItem item;
    item.kind = kind;
    item.title = title;
    item.day = day;
    item.createdAt = createdAt;
    item.updatedAt = createdAt;
    return item;
}

} // namespace kelmo::test
