/*
 * Named constructors for DocumentEdit. Each sets the kind and only the members that kind reads,
 * leaving fields, base, origin and sequence at their defaults for the caller to fill in.
 */
#include "state/store/DocumentEdit.h"

namespace kelmo {

DocumentEdit DocumentEdit::upsert(QList<DayItem> items) {
    DocumentEdit edit;
    edit.kind = Kind::upsert;
    edit.items = std::move(items);
    return edit;
}

DocumentEdit DocumentEdit::remove(const QUuid& id) {
    DocumentEdit edit;
    edit.kind = Kind::remove;
    edit.id = id;
    return edit;
}

DocumentEdit DocumentEdit::setImportant(const QUuid& id, bool important, Timestamp updatedAt) {
    DocumentEdit edit;
    edit.kind = Kind::setImportant;
    edit.id = id;
    edit.important = important;
    edit.updatedAt = updatedAt;
    return edit;
}

DocumentEdit DocumentEdit::setCompleted(const QUuid& id, std::optional<Timestamp> completedAt,
                                        Timestamp updatedAt) {
    DocumentEdit edit;
    edit.kind = Kind::setCompleted;
    edit.id = id;
    edit.completedAt = completedAt;
    edit.updatedAt = updatedAt;
    return edit;
}

} // namespace kelmo
