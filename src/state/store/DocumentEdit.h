#pragma once

#include "model/DayItem.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace kelmo {

// One change the user made, in a form that applies to whatever document is on disk when it
// is written: items are found by id, and a toggle sets only its own field (and the time of
// the change), so that it keeps what someone else changed in the same item meanwhile.
struct DocumentEdit {
    enum class Kind { upsert, remove, setImportant, setCompleted };

    Kind kind = Kind::upsert;
    // upsert: each replaces the item of its id in place, or is appended after the others.
    QList<DayItem> items;
    // remove, setImportant, setCompleted: the item concerned. A toggle of an item that is no
    // longer there changes nothing.
    QUuid id;
    bool important = false;
    std::optional<Timestamp> completedAt;
    Timestamp updatedAt = 0;

    // Given by the store, in the order the edits were made.
    qint64 sequence = 0;
    // Made in the item editor, which closed when it was accepted: if writing it fails, the
    // editor can be brought back with the user's text.
    bool fromEditor = false;

    static DocumentEdit upsert(QList<DayItem> items);
    static DocumentEdit remove(const QUuid& id);
    static DocumentEdit setImportant(const QUuid& id, bool important, Timestamp updatedAt);
    static DocumentEdit setCompleted(const QUuid& id, std::optional<Timestamp> completedAt,
                                     Timestamp updatedAt);
};

} // namespace kelmo
