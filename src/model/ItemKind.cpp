/*
 * Maps each ItemKind to its display title and its stored text, and parses stored text back by
 * comparing it with each kind's rawValue.
 */
#include "model/ItemKind.h"

namespace kelmo {

QString title(ItemKind kind) {
    switch (kind) {
    case ItemKind::task:
        return QStringLiteral("小事");
    case ItemKind::birthday:
        return QStringLiteral("生日");
    case ItemKind::anniversary:
        return QStringLiteral("纪念日");
    }
    // Reached only for a value outside the three enumerators, and gives an empty string.
    return {};
}

QString rawValue(ItemKind kind) {
    switch (kind) {
    case ItemKind::task:
        return QStringLiteral("task");
    case ItemKind::birthday:
        return QStringLiteral("birthday");
    case ItemKind::anniversary:
        return QStringLiteral("anniversary");
    }
    return {};
}

std::optional<ItemKind> itemKindFromRawValue(QStringView text) {
    for (ItemKind kind : allItemKinds) {
        if (text == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace kelmo
