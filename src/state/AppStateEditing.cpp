#include "model/DayLogic.h"
#include "state/AppState.h"
#include "state/StateMessages.h"
#include "state/store/DocumentStore.h"

#include <QSet>
#include <QTimer>
#include <algorithm>

namespace kelmo {

Timestamp AppState::nowTimestamp() const {
    return timestampFromDateTime(now());
}

void AppState::newItem(ItemKind kind, std::optional<Day> date) {
    if (!canWrite())
        return;
    DayItem item;
    item.kind = kind;
    if (date)
        item.day = date;
    else if (kind != ItemKind::task)
        item.day = m_selectedDay;
    item.createdAt = nowTimestamp();
    item.updatedAt = item.createdAt;
    openEditor(item, std::nullopt);
}

void AppState::edit(const DayItem& item) {
    const DayItem* stored = storedItem(item.id);
    openEditor(item, stored ? std::optional<DayItem>(*stored) : std::nullopt);
}

void AppState::openEditor(const DayItem& item, std::optional<DayItem> base) {
    // One announcement for both: `editingBase` goes with `editing`.
    setEditing(item);
    m_editingBase = std::move(base);
    setShowingEditor(true);
}

const DayItem* AppState::storedItem(const QUuid& id) const {
    const qsizetype at = m_document.position(id);
    return at < 0 ? nullptr : &items().at(at);
}

std::optional<DayItem> AppState::prepared(const DayItem& item, bool trimTitle) {
    DayItem copy = item;
    if (trimTitle)
        copy.title = DayLogic::trimmed(copy.title);
    // The document holds what the file will: no lead time where it does not count.
    copy.remindAhead = effectiveRemindAhead(copy);
    copy.updatedAt = nowTimestamp();
    if (const auto valid = DayLogic::validate(copy, calendar()); !valid) {
        setError(StateMessages::withReason(StateMessages::saveFailed(),
                                           DayLogic::errorDescription(valid.error())));
        return std::nullopt;
    }
    return copy;
}

qsizetype AppState::openTasksAmong(const DocumentEdit& edit) const {
    const auto isOpenTask = [this](const QUuid& id) {
        const qsizetype at = m_document.position(id);
        return at >= 0 && listsItem(AppSection::tasks, items().at(at));
    };
    if (edit.kind != DocumentEdit::Kind::upsert)
        return isOpenTask(edit.id) ? 1 : 0;
    return std::ranges::count_if(edit.items,
                                 [&](const DayItem& item) { return isOpenTask(item.id); });
}

qint64 AppState::submit(DocumentEdit edit) {
    announce();
    // A change or removal of items whose earlier change could not be written takes its place.
    if (!m_unwritten.isEmpty() && edit.kind != DocumentEdit::Kind::setImportant &&
        edit.kind != DocumentEdit::Kind::setCompleted) {
        QSet<QUuid> ids;
        for (const DayItem& item : edit.items)
            ids.insert(item.id);
        if (edit.kind == DocumentEdit::Kind::remove)
            ids.insert(edit.id);
        m_unwritten.removeIf([&ids](const DocumentEdit& earlier) {
            if (earlier.kind != DocumentEdit::Kind::upsert)
                return ids.contains(earlier.id);
            return std::all_of(earlier.items.begin(), earlier.items.end(),
                               [&ids](const DayItem& item) { return ids.contains(item.id); });
        });
    }
    // The count follows the items the edit concerns, instead of all items being counted again.
    m_openTasks -= openTasksAmong(edit);
    m_itemChanges.record(++m_documentRevision, m_document.apply(edit));
    m_openTasks += openTasksAmong(edit);
    return m_store->submit(std::move(edit));
}

bool AppState::save(const DayItem& item) {
    if (!writable())
        return false;
    std::optional<DayItem> copy = prepared(item);
    if (!copy)
        return false;
    submitFromEditor(std::move(*copy), std::nullopt, std::nullopt);
    return true;
}

bool AppState::saveEdited(const DayItem& item, const DayItem& base) {
    if (!writable())
        return false;
    const ItemFields changed = ItemMerge::differing(base, item);
    const DayItem* stored = storedItem(item.id);
    ItemMerge::Result merged =
        stored ? ItemMerge::merged(base, item, *stored) : ItemMerge::Result{item, {}};
    // Text the user did not touch is stored as the file holds it, blanks and all.
    std::optional<DayItem> copy =
        prepared(merged.item, !stored || changed.testFlag(ItemField::title));
    if (!copy)
        return false;
    // The fields the user did not change now stand as the file holds them.
    DayItem newBase = stored ? ItemMerge::withFields(*stored, base, changed) : base;
    const qint64 edit = submitFromEditor(std::move(*copy), changed, std::move(newBase));
    if (!stored)
        notify(StateMessages::savedAfterRemovedElsewhere());
    else if (merged.overridden)
        notify(StateMessages::savedOverOutsideChanges(
            ItemMerge::names(merged.overridden).join(QStringLiteral("、"))));
    else
        return true;
    m_feedbackEdit = edit;
    return true;
}

qint64 AppState::submitFromEditor(DayItem item, std::optional<ItemFields> fields,
                                  std::optional<DayItem> base) {
    DocumentEdit edit = DocumentEdit::upsert({std::move(item)});
    edit.fields = fields;
    edit.base = std::move(base);
    // The editor closes as soon as its item is taken; should the write fail, it comes back.
    if (m_showingEditor)
        edit.origin = DocumentEdit::Origin::editor;
    const qint64 sequence = submit(std::move(edit));
    scheduleNotifications();
    return sequence;
}

void AppState::remove(const DayItem& item) {
    if (!writable())
        return;
    // `item` may be an element of the document's own list, which the edit changes.
    const QUuid id = item.id;
    const qint64 edit = submit(DocumentEdit::remove(id));
    m_services.notificationCenter->removePendingNotificationRequests({uuidText(id)});
    notify(StateMessages::removed());
    m_feedbackEdit = edit;
}

void AppState::toggleImportant(const DayItem& item) {
    if (!writable())
        return;
    DayItem changed = item;
    changed.important = !changed.important;
    std::optional<DayItem> copy = prepared(changed);
    if (!copy)
        return;
    // Only the mark (and the time of the change) is set on the stored item, so that a change
    // made elsewhere to its other fields is kept. An item no longer stored is stored whole,
    // as a save would.
    if (m_document.position(copy->id) < 0)
        submit(DocumentEdit::upsert({*copy}));
    else
        submit(DocumentEdit::setImportant(copy->id, copy->important, copy->updatedAt));
    scheduleNotifications();
}

void AppState::toggleCompleted(const DayItem& item) {
    if (item.kind != ItemKind::task || !writable())
        return;
    DayItem changed = item;
    if (changed.isCompleted())
        changed.completedAt.reset();
    else
        changed.completedAt = nowTimestamp();
    std::optional<DayItem> copy = prepared(changed);
    if (!copy)
        return;
    const qint64 edit =
        m_document.position(copy->id) < 0
            ? submit(DocumentEdit::upsert({*copy}))
            : submit(DocumentEdit::setCompleted(copy->id, copy->completedAt, copy->updatedAt));
    scheduleNotifications();
    notify(copy->isCompleted() ? StateMessages::taskCompleted() : StateMessages::taskReopened());
    m_feedbackEdit = edit;
}

void AppState::takeNews(const StoreNews& news) {
    const DiskReport& report = news.report;
    if (news.document) {
        setDocument(*news.document);
        scheduleNotifications();
    }

    switch (report.file) {
    case DiskReport::File::unchanged:
        break;
    case DiskReport::File::changedOutside:
        notify(report.writableAgain ? StateMessages::dataFileReadableAgain()
                                    : StateMessages::outsideChangesLoaded());
        break;
    case DiskReport::File::removed:
        notify(StateMessages::dataFileRemoved());
        break;
    case DiskReport::File::recreated:
        notify(StateMessages::dataFileRecreated());
        break;
    case DiskReport::File::unreadable:
        // As at start-up: the file is kept as it is and nothing is written until it loads.
        m_repository.reset();
        setCanWrite(false);
        m_unreadableAlert = StateMessages::withReason(StateMessages::loadFailed(), report.reason);
        setError(m_unreadableAlert);
        break;
    }
    if (report.writableAgain) {
        m_repository = LocalRepository(m_directory);
        setCanWrite(true);
        // The alert no longer holds; a message that replaced it stays.
        if (m_unreadableAlert && m_error == m_unreadableAlert)
            setError(std::nullopt);
        m_unreadableAlert.reset();
    }

    switch (report.batch) {
    case DiskReport::Batch::none:
    case DiskReport::Batch::written:
        break;
    case DiskReport::Batch::dropped:
        // The file no longer loads: the alert above says so.
        rememberUnwritten(news.settled, report.reason);
        withdrawFeedbackOf(news.settled);
        bringBackEditorOf(news.settled);
        break;
    case DiskReport::Batch::failed: {
        rememberUnwritten(news.settled, report.reason);
        withdrawFeedbackOf(news.settled);
        setError(StateMessages::withReason(failureSentence(news.settled), report.reason));
        bringBackEditorOf(news.settled);
        break;
    }
    }
}

QString AppState::failureSentence(const QList<DocumentEdit>& edits) {
    // Changes of several kinds that went out together: an import outweighs a save, and a
    // save outweighs a removal.
    const auto any = [&edits](auto test) {
        return std::any_of(edits.begin(), edits.end(), test);
    };
    if (any([](const DocumentEdit& edit) { return edit.origin == DocumentEdit::Origin::import; }))
        return StateMessages::importFailed();
    if (any([](const DocumentEdit& edit) { return edit.kind != DocumentEdit::Kind::remove; }))
        return StateMessages::saveFailed();
    return StateMessages::removeFailed();
}

void AppState::bringBackEditorOf(const QList<DocumentEdit>& edits) {
    // The user's text is not lost with the write: the editor comes back with it, unless
    // another one is open by now.
    const auto fromEditor =
        std::find_if(edits.rbegin(), edits.rend(), [](const DocumentEdit& edit) {
            return edit.origin == DocumentEdit::Origin::editor;
        });
    if (fromEditor != edits.rend() && !m_showingEditor)
        openEditor(fromEditor->items.first(), fromEditor->base);
}

void AppState::withdrawFeedbackOf(const QList<DocumentEdit>& edits) {
    if (m_feedbackEdit == 0 || !m_feedback)
        return;
    const bool announcesOne = std::any_of(edits.begin(), edits.end(), [this](const auto& edit) {
        return edit.sequence == m_feedbackEdit;
    });
    if (!announcesOne)
        return;
    m_feedbackTask->stop();
    m_feedbackEdit = 0;
    setFeedback(std::nullopt);
}

void AppState::notify(const QString& message) {
    if (!m_feedbackTask) {
        m_feedbackTask = new QTimer(this);
        m_feedbackTask->setSingleShot(true);
        m_feedbackTask->setTimerType(Qt::PreciseTimer);
        connect(m_feedbackTask, &QTimer::timeout, this, [this] { setFeedback(std::nullopt); });
    }
    // Stopping cancels the pending clearing, so an older message's timer never clears a newer
    // message; each message then stays for the full period after its own call.
    m_feedbackTask->stop();
    m_feedbackEdit = 0;
    setFeedback(message);
    m_feedbackTask->start(m_services.feedbackDuration);
}

} // namespace kelmo
