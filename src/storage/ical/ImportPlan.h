#pragma once

#include "model/DayItem.h"
#include "storage/ical/CalendarImport.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace kelmo {

// What importing a calendar file would add to the items already stored. An entry is a
// duplicate when a stored item has its identifier or the same title and day, or when an
// earlier entry of the file has its identifier. Entries of one file that only share a title
// and day are different items (two tasks "买菜" without a day), as the file says.
class ImportPlan {
public:
    ImportPlan(const QList<DayItem>& existing, CalendarImport::Result read);

    struct Row {
        CalendarImport::Entry entry;
        bool duplicate = false;
    };
    const QList<Row>& rows() const { return m_rows; }

    qsizetype skipped() const { return m_findings.skippedTotal(); }
    // What the file holds beside the items, and what was changed to fit them.
    const CalendarImport::Findings& findings() const { return m_findings; }
    qsizetype duplicates() const { return m_duplicates; }

    // What would be added, with or without the duplicates.
    qsizetype count(ItemKind kind, bool withDuplicates) const;
    qsizetype total(bool withDuplicates) const;
    // The shortened titles as they will be stored, in file order.
    QStringList shortenedTitles(bool withDuplicates) const;
    qsizetype shortenedNotes(bool withDuplicates) const;

    // The items to store, in file order. A duplicate kept whose identifier is taken gets a new
    // one, since no two items may share one.
    QList<DayItem> items(bool withDuplicates) const;

private:
    bool included(const Row& row, bool withDuplicates) const {
        return withDuplicates || !row.duplicate;
    }

    QList<Row> m_rows;
    CalendarImport::Findings m_findings;
    qsizetype m_duplicates = 0;
    QSet<QUuid> m_existingIds;
};

} // namespace kelmo
