/*
 * Decides once, in the constructor, which entries of a read file are duplicates of stored items or
 * of earlier entries. Every later query filters the rows through included(), so counts, shortened
 * titles and items agree for the same withDuplicates. items() also gives a fresh identifier to any
 * kept item whose identifier is already taken.
 */
#include "storage/ical/ImportPlan.h"

namespace kelmo {

namespace {

QString titleAndDay(const DayItem& item) {
    // Title and day key joined by the control character U+001F; an item without a day has an empty
    // day part, so two undated items with the same title give the same key.
    return item.title + QChar(0x1f) + (item.day ? item.day->key() : QString());
}

} // namespace

ImportPlan::ImportPlan(const QList<DayItem>& existing, CalendarImport::Result read)
    : m_findings(std::move(read.findings)) {
    QSet<QString> stored;
    stored.reserve(existing.size());
    m_existingIds.reserve(existing.size());
    for (const DayItem& item : existing) {
        m_existingIds.insert(item.id);
        stored.insert(titleAndDay(item));
    }
    // ids grows with each entry, so a repeated identifier within the file marks the later entry.
    // The title-and-day set holds only stored items, so two entries that share just a title and
    // day are both kept.
    QSet<QUuid> ids = m_existingIds;
    m_rows.reserve(read.entries.size());
    for (CalendarImport::Entry& entry : read.entries) {
        const bool duplicate =
            ids.contains(entry.item.id) || stored.contains(titleAndDay(entry.item));
        ids.insert(entry.item.id);
        // Counted once so total() needs no scan: five rows with two duplicates give total(false)
        // == 3.
        m_duplicates += duplicate ? 1 : 0;
        m_rows.append({std::move(entry), duplicate});
    }
}

qsizetype ImportPlan::count(ItemKind kind, bool withDuplicates) const {
    return std::count_if(m_rows.begin(), m_rows.end(), [&](const Row& row) {
        return included(row, withDuplicates) && row.entry.item.kind == kind;
    });
}

qsizetype ImportPlan::total(bool withDuplicates) const {
    return withDuplicates ? m_rows.size() : m_rows.size() - m_duplicates;
}

QStringList ImportPlan::shortenedTitles(bool withDuplicates) const {
    QStringList titles;
    for (const Row& row : m_rows) {
        if (included(row, withDuplicates) && row.entry.titleShortened)
            titles.append(row.entry.item.title);
    }
    return titles;
}

qsizetype ImportPlan::shortenedNotes(bool withDuplicates) const {
    return std::count_if(m_rows.begin(), m_rows.end(), [&](const Row& row) {
        return included(row, withDuplicates) && row.entry.noteShortened;
    });
}

QList<DayItem> ImportPlan::items(bool withDuplicates) const {
    QList<DayItem> items;
    items.reserve(total(withDuplicates));
    // Starts from the stored identifiers and grows with each item kept. A kept duplicate whose
    // identifier a stored item or an earlier kept item holds draws random ones until it finds a
    // free one.
    QSet<QUuid> taken = m_existingIds;
    for (const Row& row : m_rows) {
        if (!included(row, withDuplicates))
            continue;
        DayItem item = row.entry.item;
        while (taken.contains(item.id))
            item.id = QUuid::createUuid();
        taken.insert(item.id);
        items.append(std::move(item));
    }
    return items;
}

} // namespace kelmo
