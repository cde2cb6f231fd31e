#include "state/ItemChangeLog.h"

#include <algorithm>

namespace kelmo {

namespace {
// Beyond this, making again from all items is as quick as following the changes one by one,
// and the log stays small.
constexpr size_t mostChangesKept = 256;
} // namespace

void ItemChangeLog::restart(quint64 revision) {
    m_latest = m_from = revision;
    m_entries.clear();
}

void ItemChangeLog::record(quint64 revision, const std::vector<ItemChange>& changes) {
    if (revision != m_latest + 1 || changes.size() > mostChangesKept) {
        restart(revision);
        return;
    }
    m_latest = revision;
    for (const ItemChange& change : changes)
        m_entries.push_back({revision, change});
    if (m_entries.size() <= mostChangesKept)
        return;
    // The oldest revisions go, whole: the log then starts after the last of them.
    const auto keptFrom = m_entries.end() - qsizetype(mostChangesKept);
    const quint64 dropped = (keptFrom - 1)->revision;
    const auto firstKept =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [&](const Entry& entry) { return entry.revision > dropped; });
    m_entries.erase(m_entries.begin(), firstKept);
    m_from = dropped;
}

std::optional<std::vector<ItemChange>> ItemChangeLog::since(quint64 revision) const {
    if (revision < m_from || revision > m_latest)
        return std::nullopt;
    std::vector<ItemChange> changes;
    for (const Entry& entry : m_entries) {
        if (entry.revision > revision)
            changes.push_back(entry.change);
    }
    return changes;
}

} // namespace kelmo
