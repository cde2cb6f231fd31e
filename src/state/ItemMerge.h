#pragma once

#include "model/DayItem.h"

#include <QFlags>
#include <QStringList>

namespace kelmo {

// The parts of an item the editor lets the user change, each as the user sees it: the date is
// the day and the calendar it recurs by, the reminder is the flag and its lead time.
enum class ItemField {
    kind = 1 << 0,
    title = 1 << 1,
    date = 1 << 2,
    important = 1 << 3,
    note = 1 << 4,
    reminder = 1 << 5,
};
Q_DECLARE_FLAGS(ItemFields, ItemField)
Q_DECLARE_OPERATORS_FOR_FLAGS(ItemFields)

inline constexpr ItemField allItemFields[] = {ItemField::kind, ItemField::title,
                                              ItemField::date, ItemField::important,
                                              ItemField::note, ItemField::reminder};

// Merging an editor's work with what the file holds by then. `base` is the item as the editor
// last took it from the file, `mine` the user's version, `theirs` the item in the file now.
namespace ItemMerge {

// The fields in which `b` differs from `a`.
ItemFields differing(const DayItem& a, const DayItem& b);

// `onto` with the listed fields taken from `from`; every other member (the id, the times, the
// completion) stays as `onto` has it.
DayItem withFields(DayItem onto, const DayItem& from, ItemFields fields);

struct Result {
    DayItem item;
    // Fields changed both by the user and elsewhere, to different values: the user's stands.
    ItemFields overridden;
};

// The item as the file holds it, with the fields the user changed (from `base` to `mine`)
// taken from `mine`; an item left without a day is reminded of nothing, as the editor saves.
Result merged(const DayItem& base, const DayItem& mine, const DayItem& theirs);

// The name of each field as the editor labels it, in the editor's order.
QStringList names(ItemFields fields);

} // namespace ItemMerge
} // namespace kelmo
