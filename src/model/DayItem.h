#pragma once

#include "model/CalendarSystem.h"
#include "model/Day.h"
#include "model/ItemKind.h"
#include "model/Timestamp.h"

#include <QString>
#include <QUuid>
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
    // How a birthday or an anniversary recurs; a task ignores it.
    CalendarSystem calendar = CalendarSystem::gregorian;

    bool isCompleted() const { return completedAt.has_value(); }

    friend bool operator==(const DayItem&, const DayItem&) = default;
};

// The 36-character hyphenated form with upper-case hexadecimal digits, as stored and as used
// for notification identifiers.
QString uuidText(const QUuid& id);

} // namespace kelmo
