#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kelmo {

enum class ItemKind { task, birthday, anniversary };

inline constexpr std::array<ItemKind, 3> allItemKinds{ItemKind::task, ItemKind::birthday,
                                                      ItemKind::anniversary};

// "小事", "生日", "纪念日".
QString title(ItemKind kind);
// The stored text: "task", "birthday", "anniversary".
QString rawValue(ItemKind kind);
// Exactly one of the three stored texts, case-sensitive; anything else gives nothing.
std::optional<ItemKind> itemKindFromRawValue(QStringView text);

} // namespace kelmo
