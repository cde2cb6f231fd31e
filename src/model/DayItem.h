#pragma once

#include "model/CalendarSystem.h"
#include "model/Day.h"
#include "model/ItemKind.h"
#include "model/Timestamp.h"
#include "model/repeat/RepeatRule.h"

#include <QString>
#include <QUuid>
#include <array>
#include <optional>

namespace kelmo {

// One recorded item. Construction validates nothing; see DayLogic::validate.
struct DayItem {
    QUuid id = QUuid::createUuid();
    QString title;
    ItemKind kind = ItemKind::task;
    std::optional<Day> day;
    bool important = false;
    std::optional<Timestamp> completedAt;
    QString note;
    bool remind = false;
    Timestamp createdAt = currentTimestamp();
    Timestamp updatedAt = createdAt;
    // How a birthday or an anniversary recurs, and whether a repeating task counts lunar
    // months and years; a task that does not repeat ignores it.
    CalendarSystem calendar = CalendarSystem::gregorian;
    // Days before each occurrence of a birthday or an anniversary at which it is reminded as
    // well as on the day itself; 0 for the day alone. See effectiveRemindAhead().
    int remindAhead = 0;
    // How a task comes back; its `day` is then the current occurrence.
    std::optional<RepeatRule> repeat;

    bool isCompleted() const { return completedAt.has_value(); }

    friend bool operator==(const DayItem&, const DayItem&) = default;
};

// The lead times a birthday or an anniversary can be reminded ahead by, in days.
inline constexpr std::array<int, 3> remindAheadChoices{1, 3, 7};
bool isRemindAheadChoice(qint64 days);

// The lead time that counts: `remindAhead` for a birthday or an anniversary with `remind` set
// and a lead time of the choices, else 0. Only this value is stored and planned.
int effectiveRemindAhead(const DayItem& item);

// Starts loading the item and its texts into the processor's cache without waiting for them.
// A pass over a long list that copies items out of order or reads their texts calls it for
// an item some places ahead of the one it works on, so that it waits for memory once for many
// items rather than once per item.
inline void prefetch(const DayItem& item) {
    __builtin_prefetch(&item);
    __builtin_prefetch(item.title.constData());
    __builtin_prefetch(item.note.constData());
}

// The 36-character hyphenated form with upper-case hexadecimal digits, as stored and as used
// for notification identifiers.
QString uuidText(const QUuid& id);
inline constexpr qsizetype uuidTextLength = 36;
// The same text written to `out`, which has room for uuidTextLength characters: the data
// file's writer needs it for every item on every save.
void writeUuidText(const QUuid& id, char* out);

} // namespace kelmo
