/*
 * Adds imported items to the document as one upsert marked as an import. Every item is checked
 * before anything is submitted, so one invalid or duplicate item stops the whole import with an
 * error.
 */
#include "model/DayLogic.h"
#include "state/AppState.h"
#include "state/StateMessages.h"
#include "state/store/DocumentEdit.h"

#include <QSet>

namespace kelmo {

bool AppState::addItems(const QList<DayItem>& items) {
    if (!writable())
        return false;

    const auto fail = [this](const QString& reason) {
        setError(StateMessages::withReason(StateMessages::importFailed(), reason));
        return false;
    };
    const Timestamp now = nowTimestamp();
    const Calendar calendar = this->calendar();
    QList<DayItem> added;
    added.reserve(items.size());
    QSet<QUuid> ids;
    ids.reserve(items.size());
    for (const DayItem& item : items) {
        DayItem copy = item;
        copy.title = DayLogic::trimmed(copy.title);
        // Every item of one import gets the same update time.
        copy.updatedAt = now;
        if (const auto valid = DayLogic::validate(copy, calendar); !valid) {
            return fail(QStringLiteral("“%1”：%2")
                            .arg(copy.title, DayLogic::errorDescription(valid.error())));
        }
        // Only the new items are checked: the stored ones are unique already.
        if (m_document.position(copy.id) >= 0 || ids.contains(copy.id))
            return fail(RepositoryError::duplicateID(copy.id).errorDescription());
        // The set catches two copies of one id within the same import: a file listing an item
        // twice fails on its second copy.
        ids.insert(copy.id);
        added.append(std::move(copy));
    }

    DocumentEdit edit = DocumentEdit::upsert(std::move(added));
    edit.origin = DocumentEdit::Origin::import;
    const qint64 sequence = submit(std::move(edit));
    scheduleNotifications();
    // The count told is items.size(); m_feedbackEdit lets a failed write withdraw this message.
    notify(StateMessages::imported(items.size()));
    m_feedbackEdit = sequence;
    return true;
}

} // namespace kelmo
