#pragma once

#include "model/DayItem.h"
#include "state/ItemMerge.h"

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
    // upsert from the editor: the fields the user changed. An item still stored takes only
    // these (and the time of the change) from the edit, so that whatever was changed elsewhere
    // in its other fields, seen or not, is kept; an item no longer stored is added whole.
    std::optional<ItemFields> fields;
    // The item as the editor took it from the file, for an editor brought back after a failed
    // write to tell the user's changes from the file's as the first one did.
    std::optional<DayItem> base;
    // remove, setImportant, setCompleted: the item concerned. A toggle of an item that is no
    // longer there changes nothing.
    QUuid id;
    bool important = false;
    std::optional<Timestamp> completedAt;
    Timestamp updatedAt = 0;

    // Where the edit comes from, for what to say and do should writing it fail.
    enum class Origin {
        change,
        // The item editor, which closed when the edit was taken: it can be brought back with
        // the user's text.
        editor,
        import,
    };
    Origin origin = Origin::change;

    // Given by the store, in the order the edits were made.
    qint64 sequence = 0;

    static DocumentEdit upsert(QList<DayItem> items);
    static DocumentEdit remove(const QUuid& id);
    static DocumentEdit setImportant(const QUuid& id, bool important, Timestamp updatedAt);
    static DocumentEdit setCompleted(const QUuid& id, std::optional<Timestamp> completedAt,
                                     Timestamp updatedAt);
};

} // namespace kelmo
