/*
 * Small builders for test data. Each variant takes a DayItem by value, sets the fields of one
 * trait and returns it, so variants nest around a makeItem result without touching the caller's
 * copy. threeTasks supplies a fixed document.
 */
#pragma once

#include "model/DayItem.h"
#include "storage/DayDocument.h"
#include "support/ItemFactory.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kelmo::test {

// Variations on an item, to be combined: completed(important(makeItem(...))).
inline DayItem completed(DayItem item, Timestamp at = 760000000.0) {
    item.completedAt = at;
    return item;
}

inline DayItem important(DayItem item) {
    item.important = true;
    return item;
}

inline DayItem reminded(DayItem item, int ahead = 0) {
    item.remind = true;
    item.remindAhead = ahead;
    return item;
}

inline DayItem lunar(DayItem item) {
    item.calendar = CalendarSystem::chinese;
    return item;
}

inline DayItem withNote(DayItem item, const QString& note) {
    item.note = note;
    return item;
}

inline QStringList titles(const QList<DayItem>& items) {
    QStringList result;
    for (const DayItem& item : items)
        result << item.title;
    return result;
}

// The same three tasks, ids included, every time.
inline DayDocument threeTasks() {
    // Built once, so the ids that makeItem assigned are the same on each call; callers get a copy
    // they may change.
    static const DayDocument document = [] {
        DayDocument made;
        made.items << makeItem(ItemKind::task, QStringLiteral("一"))
                   << makeItem(ItemKind::task, QStringLiteral("二"))
                   << makeItem(ItemKind::task, QStringLiteral("三"));
        return made;
    }();
    return document;
}

} // namespace kelmo::test
