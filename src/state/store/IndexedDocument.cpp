/*
 * Keeps a document's items together with a hash from each id to its position. The constructor
 * records every position, apply() changes the items and keeps the hash in step, and position()
 * checks the hash's guess against the list. Positions recorded before a removal may run ahead of
 * the real ones, so lookups step back, and after more than 1024 removals every position is
 * recorded again.
 */
#include "state/store/IndexedDocument.h"

namespace kelmo {

namespace {
// Removals after which all positions are recorded anew: a lookup then compares at most this
// many ids, and the renumbering is paid once per this many removals.
constexpr qsizetype mostRemovalsBetweenIndexing = 1024;
} // namespace

IndexedDocument::IndexedDocument(DayDocument document) : m_document(std::move(document)) {
    m_positions.reserve(m_document.items.size());
    indexAll();
}

qsizetype IndexedDocument::position(const QUuid& id) const {
    const auto found = m_positions.constFind(id);
    if (found == m_positions.constEnd())
        return -1;
    const QList<DayItem>& items = m_document.items;
    // A recorded 10 with 3 removals since indexing means the item sits somewhere from 7 to 10; the
    // scan starts at 10 (or at the last item when the list got shorter) and stops at 7.
    const qsizetype lowest = std::max<qsizetype>(0, *found - m_removalsSinceIndexed);
    for (qsizetype at = std::min(*found, items.size() - 1); at >= lowest; --at) {
        if (items[at].id == id)
            return at;
    }
    return -1;
}

void IndexedDocument::indexAll() {
    const QList<DayItem>& items = m_document.items;
    for (qsizetype i = 0; i < items.size(); ++i)
        m_positions.insert(items[i].id, i);
}

std::vector<ItemChange> IndexedDocument::apply(const DocumentEdit& edit) {
    QList<DayItem>& items = m_document.items;
    std::vector<ItemChange> changes;
    switch (edit.kind) {
    case DocumentEdit::Kind::upsert:
        for (const DayItem& item : edit.items) {
            if (const qsizetype at = position(item.id); at >= 0) {
                if (edit.fields) {
                    DayItem merged = ItemMerge::withFields(items[at], item, *edit.fields);
                    merged.updatedAt = item.updatedAt;
                    if (!merged.day)
                        merged.remind = false;
                    merged.remindAhead = effectiveRemindAhead(merged);
                    items[at] = std::move(merged);
                } else {
                    items[at] = item;
                }
                changes.push_back({ItemChange::Kind::changed, at});
            } else {
                // Appended at the end, so this recorded position is exact; no removal has shifted
                // it yet.
                m_positions.insert(item.id, items.size());
                changes.push_back({ItemChange::Kind::added, items.size()});
                items.append(item);
            }
        }
        break;
    case DocumentEdit::Kind::remove:
        if (const qsizetype at = position(edit.id); at >= 0) {
            items.removeAt(at);
            m_positions.remove(edit.id);
            changes.push_back({ItemChange::Kind::removed, at});
            // indexAll() overwrites each entry, and removed ids already left the hash, so no stale
            // position remains.
            if (++m_removalsSinceIndexed > mostRemovalsBetweenIndexing) {
                indexAll();
                m_removalsSinceIndexed = 0;
            }
        }
        break;
    case DocumentEdit::Kind::setImportant:
        if (const qsizetype at = position(edit.id); at >= 0) {
            DayItem& item = items[at];
            item.important = edit.important;
            item.updatedAt = edit.updatedAt;
            changes.push_back({ItemChange::Kind::changed, at});
        }
        break;
    case DocumentEdit::Kind::setCompleted:
        // Only tasks are completed; the item may have become something else meanwhile.
        if (const qsizetype at = position(edit.id); at >= 0 && items[at].kind == ItemKind::task) {
            DayItem& item = items[at];
            item.completedAt = edit.completedAt;
            item.updatedAt = edit.updatedAt;
            changes.push_back({ItemChange::Kind::changed, at});
        }
        break;
    }
    return changes;
}

} // namespace kelmo
