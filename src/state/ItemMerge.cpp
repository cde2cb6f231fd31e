/*
 * Compares, copies and names the fields an item's editor can change, one switch per task, and
 * builds a three-way merge on them. merged starts from the file's version, copies in each field
 * the user changed since base, and reports those fields that the file also changed to a different
 * value.
 */
#include "state/ItemMerge.h"

namespace kelmo::ItemMerge {

namespace {
bool same(const DayItem& a, const DayItem& b, ItemField field) {
    switch (field) {
    case ItemField::kind:
        return a.kind == b.kind;
    case ItemField::title:
        return a.title == b.title;
    // Day and calendar count as one field, so a change to either marks the whole date, and take
    // copies both together.
    case ItemField::date:
        return a.day == b.day && a.calendar == b.calendar;
    case ItemField::important:
        return a.important == b.important;
    case ItemField::note:
        return a.note == b.note;
    case ItemField::reminder:
        return a.remind == b.remind && a.remindAhead == b.remindAhead;
    }
    // Reached only for a value outside the enum; such a field then counts as equal.
    return true;
}

void take(DayItem& onto, const DayItem& from, ItemField field) {
    switch (field) {
    case ItemField::kind:
        onto.kind = from.kind;
        break;
    case ItemField::title:
        onto.title = from.title;
        break;
    case ItemField::date:
        onto.day = from.day;
        onto.calendar = from.calendar;
        break;
    case ItemField::important:
        onto.important = from.important;
        break;
    case ItemField::note:
        onto.note = from.note;
        break;
    case ItemField::reminder:
        onto.remind = from.remind;
        onto.remindAhead = from.remindAhead;
        break;
    }
}

QString name(ItemField field) {
    switch (field) {
    case ItemField::kind:
        return QStringLiteral("类型");
    case ItemField::title:
        return QStringLiteral("标题");
    case ItemField::date:
        return QStringLiteral("日期");
    case ItemField::important:
        return QStringLiteral("重要");
    case ItemField::note:
        return QStringLiteral("备注");
    case ItemField::reminder:
        return QStringLiteral("提醒");
    }
    return {};
}
} // namespace

ItemFields differing(const DayItem& a, const DayItem& b) {
    ItemFields fields;
    for (ItemField field : allItemFields)
        if (!same(a, b, field))
            fields |= field;
    return fields;
}

DayItem withFields(DayItem onto, const DayItem& from, ItemFields fields) {
    for (ItemField field : allItemFields)
        if (fields.testFlag(field))
            take(onto, from, field);
    return onto;
}

Result merged(const DayItem& base, const DayItem& mine, const DayItem& theirs) {
    const ItemFields changed = differing(base, mine);
    // A field counts only if theirs moved from base and differs from mine: base title "B", mine
    // and theirs both "A", gives no conflict.
    const ItemFields changedElsewhere = differing(base, theirs) & differing(mine, theirs);
    // Starting from theirs keeps the id, times, completion and every field only the file changed.
    DayItem item = withFields(theirs, mine, changed);
    // As the editor saves: a reminder needs a day.
    if (!item.day)
        item.remind = false;
    // The fields both sides changed, to values that disagree, where the user's value was kept.
    return {std::move(item), changed & changedElsewhere};
}

QStringList names(ItemFields fields) {
    QStringList list;
    // The order comes from allItemFields, not from the flag bits.
    for (ItemField field : allItemFields)
        if (fields.testFlag(field))
            list << name(field);
    return list;
}

} // namespace kelmo::ItemMerge
