#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Our export writes a lunar item as one event per coming year, each the first event's text with
// its own UID, DTSTART and DTEND. Import reads such an event through its X-KELMO-* properties
// only, so every copy says exactly what the first one says; parsing each would cost twenty times
// the item. The copies are taken out of the text before it is parsed, and counted.
namespace kelmo::ical {

struct WithoutCopies {
    // The calendar's text without the copies, or the whole text unchanged.
    QByteArray text;
    // For each item (its X-KELMO-ITEM value), how many copies of its first event were taken
    // out. Each copy is another occurrence of the item when the first event becomes it, and is
    // skipped as the first one is when it does not.
    QHash<QString, qsizetype> copies;
};

// Only events directly in a calendar are taken out, and only when every other event naming the
// same item is a copy too, so that the rest reads exactly as the whole text would. A text whose
// components do not nest cleanly (BEGIN and END in pairs, never folded) is left whole.
WithoutCopies withoutRepeatedEvents(const QByteArray& text);

} // namespace kelmo::ical
