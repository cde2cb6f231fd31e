#pragma once

#include "state/ItemChangeLog.h"
#include "state/store/DocumentEdit.h"
#include "storage/DayDocument.h"

#include <QHash>
#include <QUuid>
#include <vector>

namespace kelmo {

// A document with the position of every item by id, so that an edit finds its item without
// walking the list and a new item's id is known to be unique without checking the others.
// Copies are cheap until one of them changes (both parts are shared until then).
//
// A removal shifts every later item down by one; rather than renumbering them all each time
// (100 000 entries at the front of a long list), the recorded positions may run ahead of the
// real ones by at most the number of removals since the last renumbering, and a lookup steps
// back over that many items at most.
class IndexedDocument {
public:
    IndexedDocument() = default;
    // The document's ids must be unique, as in every document that loaded or was written.
    explicit IndexedDocument(DayDocument document);

    const DayDocument& document() const { return m_document; }
    // -1 when no item has this id.
    qsizetype position(const QUuid& id) const;

    // Applies `edit` and tells what it did to the items, in order.
    std::vector<ItemChange> apply(const DocumentEdit& edit);

private:
    void indexAll();

    DayDocument m_document;
    QHash<QUuid, qsizetype> m_positions;
    qsizetype m_removalsSinceIndexed = 0;
};

} // namespace kelmo
