#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

namespace kelmo {

// One item of the document changed, left or came in by one write of it.
struct ItemChange {
    enum class Kind {
        // The item at `position` may differ in anything but its place.
        changed,
        // The item at `position` left; the items after it moved down by one.
        removed,
        // An item came in at `position`; the items from there on moved up by one.
        added,
    };
    Kind kind = Kind::changed;
    qsizetype position = 0;

    friend bool operator==(const ItemChange&, const ItemChange&) = default;
};

// What the last writes of the document did to its items, by document revision, so that what
// is kept per item (an order, an estimate) can follow a small change instead of being made
// again from all items. A write that may have changed any item, or many, starts it afresh.
class ItemChangeLog {
public:
    // Revision `revision` may differ from the ones before in any item.
    void restart(quint64 revision);
    // Revision `revision` made `changes` to the one before it (none: it changed nothing).
    void record(quint64 revision, const std::vector<ItemChange>& changes);

    // The changes from `revision` to the latest revision, in the order they were made; nothing
    // when the log does not reach back that far or they were too many to keep.
    std::optional<std::vector<ItemChange>> since(quint64 revision) const;

private:
    struct Entry {
        quint64 revision; // the revision the change made
        ItemChange change;
    };
    // The latest revision and the oldest one the entries lead on from.
    quint64 m_latest = 0;
    quint64 m_from = 0;
    std::vector<Entry> m_entries;
};

} // namespace kelmo
