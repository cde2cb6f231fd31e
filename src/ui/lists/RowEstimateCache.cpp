/*
 * Keeps one row height estimate per document position and brings it in line with the document
 * before each pass. begin() drops every estimate when the width, date or calendar changes or the
 * log gives no changes since the kept revision; otherwise it replays the logged changes to shift
 * and clear entries. operator() then fills entries on first use.
 */
#include "ui/lists/RowEstimateCache.h"

#include "state/ItemChangeLog.h"

namespace kelmo::ui {

void RowEstimateCache::forget(qsizetype size) {
    m_heights.assign(size_t(size), -1);
}

bool RowEstimateCache::begin(qsizetype size, quint64 revision, const ItemChangeLog& changes,
                             int rowWidth, const Day& today, const Calendar& calendar) {
    bool forgotten = false;
    // A new width, day or calendar alters every height, so the log is not consulted.
    if (rowWidth != m_rowWidth || today != m_today || m_calendar != calendar) {
        m_rowWidth = rowWidth;
        m_today = today;
        m_calendar = calendar;
        forget(size);
        forgotten = true;
    } else if (revision != m_revision) {
        const std::optional<std::vector<ItemChange>> since = changes.since(m_revision);
        // With no list of changes since the kept revision, nothing can be replayed.
        if (!since) {
            forget(size);
            forgotten = true;
        } else {
            // Changes apply in order, each at positions as the earlier ones left them: removing 2
            // then adding at 2 turns [a,b,c,d] into [a,b,-1,d].
            for (const ItemChange& change : *since) {
                const auto at = size_t(change.position);
                switch (change.kind) {
                case ItemChange::Kind::changed:
                    // Positions out of range are skipped here; the size check below catches the
                    // mismatch.
                    if (at < m_heights.size())
                        m_heights[at] = -1;
                    break;
                case ItemChange::Kind::removed:
                    if (at < m_heights.size())
                        m_heights.erase(m_heights.begin() + qsizetype(at));
                    break;
                case ItemChange::Kind::added:
                    if (at <= m_heights.size())
                        m_heights.insert(m_heights.begin() + qsizetype(at), -1);
                    break;
                }
            }
        }
    }
    // Recorded even after a full forget, so the next pass replays from this revision.
    m_revision = revision;
    // What the log told does not add up to this document: nothing kept can be trusted.
    if (m_heights.size() != size_t(size)) {
        forget(size);
        forgotten = true;
    }
    return forgotten;
}

int RowEstimateCache::operator()(qsizetype position, const DayItem& item) {
    // The reference stores a new estimate in place for later passes.
    int& height = m_heights[size_t(position)];
    if (height < 0)
        height = m_estimate(item, m_rowWidth, m_today, *m_calendar);
    return height;
}

} // namespace kelmo::ui
